/*
 * Holds the installed set, null at start; constinit lets static initialisers elsewhere install it.
 */
#include "CMyComputedFields.h"

namespace {
constinit const CMyComputedFields* g_installed = nullptr;
}

void CMyComputedFields::Install(const CMyComputedFields* fields) {
    g_installed = fields;
}

const CMyComputedFields* CMyComputedFields::Installed() {
    return g_installed;
}
