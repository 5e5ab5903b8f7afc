// The ICU functions the program calls, bound on first use (LazyLibrary.h). Each keeps the
// declaration of ICU's header, so a change of one there fails the build here.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

#include "LazyLibrary.h"

namespace {
// The two macro steps let the major from ICU's header become its number before it is turned into
// text; one step alone would give the macro's name. The adjacent literals then join into one
// string, so lib must be a string literal and not a variable.
#define NORVELA_ICU_SONAME(lib, major) "lib" lib ".so." NORVELA_LAZY_NAME(major)
// constinit makes the compiler refuse this object unless it is set up before any code runs, so a
// stub called from another file's static initialiser finds it ready. Nothing is opened here; that
// waits for the first Symbol call.
constinit LazyLibrary uc(NORVELA_ICU_SONAME("icuuc", U_ICU_VERSION_MAJOR_NUM));
// Collation has an object of its own, so a command that only converts text does not open icui18n.
constinit LazyLibrary i18n(NORVELA_ICU_SONAME("icui18n", U_ICU_VERSION_MAJOR_NUM));
}  // namespace

// ICU's headers rename a function by macro to one with a version suffix, and this definition
// passes through the same macro. The name defined here and the name asked of the library therefore
// carry the same suffix.
const char* u_errorName(UErrorCode code) {
    // The pointer is a local static, so threads racing on the first call wait for one lookup, and
    // later calls only read the pointer.
    NORVELA_REAL(uc, u_errorName);
    return real(code);
}

UChar32 u_foldCase(UChar32 c, uint32_t options) {
    NORVELA_REAL(uc, u_foldCase);
    return real(c, options);
}

// pErrorCode reports conversion trouble only. A library or function that cannot be found does not
// reach the caller as an error code, since Symbol ends the process.
UChar* u_strFromUTF8(UChar* dest, int32_t destCapacity, int32_t* pDestLength, const char* src,
                     int32_t srcLength, UErrorCode* pErrorCode) {
    NORVELA_REAL(uc, u_strFromUTF8);
    return real(dest, destCapacity, pDestLength, src, srcLength, pErrorCode);
}

char* u_strToUTF8WithSub(char* dest, int32_t destCapacity, int32_t* pDestLength, const UChar* src,
                         int32_t srcLength, UChar32 subchar, int32_t* pNumSubstitutions,
                         UErrorCode* pErrorCode) {
    NORVELA_REAL(uc, u_strToUTF8WithSub);
    return real(dest, destCapacity, pDestLength, src, srcLength, subchar, pNumSubstitutions,
                pErrorCode);
}

// A converter from here belongs to ICU and has to go back through ucnv_close, not free or delete.
UConverter* ucnv_open(const char* converterName, UErrorCode* err) {
    NORVELA_REAL(uc, ucnv_open);
    return real(converterName, err);
}

void ucnv_close(UConverter* converter) {
    NORVELA_REAL(uc, ucnv_close);
    real(converter);
}

void ucnv_reset(UConverter* converter) {
    NORVELA_REAL(uc, ucnv_reset);
    real(converter);
}

int32_t ucnv_toUChars(UConverter* cnv, UChar* dest, int32_t destCapacity, const char* src,
                      int32_t srcLength, UErrorCode* pErrorCode) {
    NORVELA_REAL(uc, ucnv_toUChars);
    return real(cnv, dest, destCapacity, src, srcLength, pErrorCode);
}

int32_t ucnv_fromUChars(UConverter* cnv, char* dest, int32_t destCapacity, const UChar* src,
                        int32_t srcLength, UErrorCode* pErrorCode) {
    NORVELA_REAL(uc, ucnv_fromUChars);
    return real(cnv, dest, destCapacity, src, srcLength, pErrorCode);
}

void ucnv_setFromUCallBack(UConverter* converter, UConverterFromUCallback newAction,
                           const void* newContext, UConverterFromUCallback* oldAction,
                           const void** oldContext, UErrorCode* err) {
    NORVELA_REAL(uc, ucnv_setFromUCallBack);
    real(converter, newAction, newContext, oldAction, oldContext, err);
}

void ucnv_setToUCallBack(UConverter* converter, UConverterToUCallback newAction,
                         const void* newContext, UConverterToUCallback* oldAction,
                         const void** oldContext, UErrorCode* err) {
    NORVELA_REAL(uc, ucnv_setToUCallBack);
    real(converter, newAction, newContext, oldAction, oldContext, err);
}

// The callbacks are handed to ICU by address; these pass ICU's own through.
void UCNV_FROM_U_CALLBACK_STOP(const void* context, UConverterFromUnicodeArgs* fromUArgs,
                               const UChar* codeUnits, int32_t length, UChar32 codePoint,
                               UConverterCallbackReason reason, UErrorCode* err) {
    // ICU calls this in the middle of a conversion, so the first lookup may happen there. The
    // context set on the converter passes through untouched.
    NORVELA_REAL(uc, UCNV_FROM_U_CALLBACK_STOP);
    real(context, fromUArgs, codeUnits, length, codePoint, reason, err);
}

void UCNV_TO_U_CALLBACK_STOP(const void* context, UConverterToUnicodeArgs* toUArgs,
                             const char* codeUnits, int32_t length, UConverterCallbackReason reason,
                             UErrorCode* err) {
    NORVELA_REAL(uc, UCNV_TO_U_CALLBACK_STOP);
    real(context, toUArgs, codeUnits, length, reason, err);
}

UCollator* ucol_open(const char* loc, UErrorCode* status) {
    NORVELA_REAL(i18n, ucol_open);
    return real(loc, status);
}

void ucol_close(UCollator* coll) {
    NORVELA_REAL(i18n, ucol_close);
    real(coll);
}

void ucol_setAttribute(UCollator* coll, UColAttribute attr, UColAttributeValue value,
                       UErrorCode* status) {
    NORVELA_REAL(i18n, ucol_setAttribute);
    real(coll, attr, value, status);
}

// The return value is the full length of the key even when that exceeds resultLength, so the
// caller must compare the two before using the key.
int32_t ucol_getSortKey(const UCollator* coll, const UChar* source, int32_t sourceLength,
                        uint8_t* result, int32_t resultLength) {
    NORVELA_REAL(i18n, ucol_getSortKey);
    return real(coll, source, sourceLength, result, resultLength);
}

UCollationResult ucol_strcoll(const UCollator* coll, const UChar* source, int32_t sourceLength,
                              const UChar* target, int32_t targetLength) {
    NORVELA_REAL(i18n, ucol_strcoll);
    return real(coll, source, sourceLength, target, targetLength);
}

UCollationElements* ucol_openElements(const UCollator* coll, const UChar* text, int32_t textLength,
                                      UErrorCode* status) {
    NORVELA_REAL(i18n, ucol_openElements);
    return real(coll, text, textLength, status);
}

// Gives an open iterator a new text, which spares an open and a close for each string.
void ucol_setText(UCollationElements* elems, const UChar* text, int32_t textLength,
                  UErrorCode* status) {
    NORVELA_REAL(i18n, ucol_setText);
    real(elems, text, textLength, status);
}

// The end of the text comes back as UCOL_NULLORDER, which is a value and not an error, so a loop
// has to test both it and status.
int32_t ucol_next(UCollationElements* elems, UErrorCode* status) {
    NORVELA_REAL(i18n, ucol_next);
    return real(elems, status);
}

void ucol_closeElements(UCollationElements* elems) {
    NORVELA_REAL(i18n, ucol_closeElements);
    real(elems);
}
