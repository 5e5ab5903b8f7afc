// CMyPdfDocument: a PDF that a print job draws and then puts in place of its file whole.
//
// Qt's PDF engine draws the pages into memory (or, where only a printer's own engine can draw
// them, into a private file that is read back). Once the painter has ended, Finish completes
// the bytes where the engine falls short (the text of characters beyond U+FFFF, the page box
// to the paper's exact size), and Write gives them to the file. Every PDF the program prints
// (a PDF file, the job a queue is sent, a render, a list) reaches its file this way.
//
// The file is opened beside its target before the first page, so a folder that cannot take
// it is known at once, and Write renames it over the target: a run that fails, is cancelled
// or is killed never leaves half a PDF in place of the earlier file. A print-out is made again
// from the book at will, so it is not kept as the user's data is (AtomicFile::Lasting::
// kOldOrNew): its data is synced before it replaces an earlier file, so a power cut leaves the
// earlier file or the new one whole; a new file is left to the system's own writing, and the
// folder is not synced (a rename a power cut undoes leaves the earlier file).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>
#include <memory>
#include <string>
#include <string_view>

#include "FileSystem.h"

class QPageLayout;
class QPaintDevice;

class CMyPdfDocument {
  public:
    // Drawn in memory: pages of layout (its mode says whether the painter's origin is the
    // paper's edge) at resolution dots an inch, on Writer().
    CMyPdfDocument(const QPageLayout& layout, int resolution);
    // Drawn by another engine on device into the file drawnFile (Shift-JIS), which the
    // document removes when it ends.
    CMyPdfDocument(const QPaintDevice* device, std::string drawnFile);
    ~CMyPdfDocument();
    CMyPdfDocument(const CMyPdfDocument&) = delete;
    CMyPdfDocument& operator=(const CMyPdfDocument&) = delete;

    // The device to draw on when drawn in memory, else null.
    QPdfWriter* Writer() { return writer_.get(); }
    // Opens the file for path (Shift-JIS), beside it; false, with the reason in error, when
    // it cannot be (a missing or closed folder, a path naming what is not a file).
    bool Open(const std::string& path, std::string& error);
    // The finished bytes once the painter has ended, for paper of widthMm × heightMm; false
    // when a drawn file cannot be read back.
    bool Finish(double widthMm, double heightMm, std::string& pdf);
    // Puts pdf in place of the opened file; false, the earlier file kept, when it cannot.
    bool Write(std::string_view pdf);

    // Writes a job's file (a queue's spool, nobody's earlier file): no rename, no sync.
    static bool WriteJobFile(const std::string& path, std::string_view pdf);

    // Sets the C library's allocator up for a program whose work is printing many pages (the
    // drawing commands). Qt's PDF engine takes two 10 MB buffers and a compressor for every
    // page it writes and frees them at once; with the library's sliding thresholds the heap
    // is grown for them and trimmed back on every page, five system calls and fresh zeroed
    // pages each time, which was a quarter of a print run. Fixed thresholds keep up to 64 MB
    // of freed heap for the next page instead (only the pages touched stay resident). It is
    // process-wide, for a program to call once at its start.
    static void KeepPageBuffers();

  private:
    const QPaintDevice* device_ = nullptr;
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::string drawnFile_;
    std::unique_ptr<AtomicFile> file_;
};
