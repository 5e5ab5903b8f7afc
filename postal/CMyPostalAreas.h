// CMyPostalAreas: the lists the address browser walks, read from the postal files of a
// CMyPostal: the prefectures (todo.dat), the cities of a prefecture (sityo%d.dat) and the
// towns of a city (tyo%d.idx, tyo%d.dat), and the towns of a code that stands for several. Each
// list can be narrowed to a kana row of the readings (CMyKana::InKanaRow). The layouts are in
// docs/format/postal.md.
//
// What a caller may rely on: texts are Shift-JIS as read; a missing or damaged file gives an
// empty list and a result saying so, never a message.
#pragma once

#include <string>
#include <vector>

class CMyPostal;
struct PostalAddress;

class CMyPostalAreas {
  public:
    // One line of todo.dat or sityo%d.dat: its number, name and reading.
    struct Area {
        int number = 0;
        std::string name;
        std::string reading;
    };
    // One town: its postal code as "ddd-dddd", its name and reading.
    struct Town {
        std::string code;
        std::string name;
        std::string reading;
    };
    enum class TownsResult {
        kRead,
        kNoFile,  // a town file is missing or damaged
        kNoCity,  // the index holds no entry for the city
    };

    // postal must outlive this object.
    explicit CMyPostalAreas(CMyPostal& postal) : postal_(postal) {}

    // The prefectures; false when todo.dat cannot be read.
    bool ReadPrefectures(int kanaRow, std::vector<Area>& out) const;
    // The cities of prefecture; false when its sityo%d.dat cannot be read.
    bool ReadCities(int prefecture, int kanaRow, std::vector<Area>& out) const;
    // The towns of city (1 the first) of prefecture. Three texts per town; a triple cut off by
    // the end of the file is dropped.
    TownsResult ReadTowns(int prefecture, int city, int kanaRow, std::vector<Town>& out) const;

    // The towns of rows, the rows of one postal code that stands for several towns: city and
    // town as each row has them, the reading of the town alone (after the city's and a space).
    // Only those in kanaRow; rowOf gets the index in rows of each town given.
    static void ChoiceTowns(const std::vector<PostalAddress>& rows, int kanaRow,
                            std::vector<Town>& out, std::vector<int>& rowOf);

  private:
    bool ReadAreas(const std::string& name, int kanaRow, std::vector<Area>& out) const;

    CMyPostal& postal_;
};
