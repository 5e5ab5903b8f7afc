// CMyPdfWideText: the text of characters beyond U+FFFF (a 外字's 𠮷) in a PDF written by Qt.
//
// Qt's PDF engine tells a reader which character each embedded glyph stands for through the
// font's ToUnicode map, but it builds that map from the characters up to U+FFFF alone: a glyph
// only a character beyond them reaches (𠮷 in IPAmj明朝) is drawn right and reads back as
// nothing, so a PDF of 𠮷田 一郎 is found neither by searching for 𠮷 nor copied whole.
//
// The pages note every glyph they draw on a PDF device (Note), in the order drawn; Qt numbers a
// face's glyphs in the order of their first use, so the glyphs its map leaves out, taken in
// order, are the ones noted without a character up to U+FFFF. Complete adds their characters
// to the maps. A face whose count of such glyphs differs from what was noted (something drew on
// it unnoted) keeps its map as it was: a wrong character would be worse than none.
#pragma once

#include <QList>
#include <QRawFont>
#include <string>

class QPaintDevice;
class QPainter;

class CMyPdfWideText {
  public:
    // Starts and ends the notes for the PDF drawn on device.
    static void Begin(const QPaintDevice* device);
    static void End(const QPaintDevice* device);
    // Notes glyphs of font drawn on device, nothing when no notes were begun for it. wide holds,
    // for each glyph, the character beyond U+FFFF it stands for, or 0; it may be shorter than
    // glyphs (empty when the run has no such character).
    static void Note(const QPaintDevice* device, const QRawFont& font, const QList<quint32>& glyphs,
                     const QList<char32_t>& wide);
    // Notes the glyphs QPainter::drawText will draw for text with the painter's font, when
    // text holds a character beyond U+FFFF (the others' glyphs Qt maps itself).
    static void NoteText(QPainter& painter, const QString& text);
    // Adds the characters noted for device to the ToUnicode maps of pdf (the whole file, as Qt
    // wrote it) and moves the cross-reference table's offsets. False when nothing was added.
    static bool Complete(const QPaintDevice* device, std::string& pdf);
};
