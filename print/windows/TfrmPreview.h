// TfrmPreview: "プレビュー(%s)" — the pages of the run CPrn::PrepareRun made current, one
// page (a sheet on label layouts) at a time: 前の宛名 / 次の宛名, the zoom pop-up (100, 75, 50,
// 25 %, then 150 and 200 %), scroll bars, printing all pages, a range or the page shown, and the
// status "表示数：%d" and "Page：%3d / %3d". Its place is rectangle 2 of the settings.
//
// The page is drawn sharp: CPrn draws it at zoom × the screen's pixel ratio onto an image of the
// window's own device pixels (the background picture scaled with it), redrawn when the page or
// the zoom changes; scrolling only repaints.
//
// The preview is the renderer and the index of the page shown: the renderer's records and
// current layout are borrowed from the printing context, which must outlive the window, and
// every page is drawn by its number, whatever the record set's cursor says.
#pragma once

#include <QDialog>
#include <QImage>
#include <string>

#include "CPrn.h"
#include "IFormWindow.h"

class CMyPrintContext;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollBar;
class QWidget;

class TfrmPreview : public QDialog, public IFormWindow, public CPageView {
  public:
    // name: the layout's name, for the caption.
    TfrmPreview(CMyPrintContext& printing, const std::string& name, QWidget* parent = nullptr);
    ~TfrmPreview() override;

    double Zoom() const { return zoom_; }
    int Pages() const { return pages_; }
    // 1-based page shown.
    int CurrentPage() const;
    // The page as drawn for the screen, in device pixels.
    const QImage& PageImage() const { return image_; }

    QMenuBar* MainMenu1 = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* N1 = nullptr;
    QAction* mnuFileClose = nullptr;
    QAction* mnuPrev = nullptr;
    QAction* mnuNext = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnusSize100 = nullptr;
    QAction* mnusSize75 = nullptr;
    QAction* mnusSize50 = nullptr;
    QAction* mnusSize25 = nullptr;
    QAction* mnusSize150 = nullptr;
    QAction* mnusSize200 = nullptr;
    QLabel* StatusBar1[3] = {};
    QWidget* img_Page = nullptr;  // the page area
    QScrollBar* scr_Right = nullptr;
    QScrollBar* scr_Bottom = nullptr;
    QWidget* pan_Yohaku = nullptr;

    void mnuFilePrintClick();
    void N1Click();
    void mnuFileCloseClick();
    void mnuPrevClick();
    void mnuNextClick();
    void mnusSizeClick(int tag);

    // Draws the page shown and updates the page panel.
    void ShowPage();

    // IFormWindow
    void SetFormBounds(int left, int top, int width, int height) override;
    // CPageView
    void Invalidate() override;

    void done(int result) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // After a print from the preview: the New Year record of the printed contacts.
    void RecordRun();
    friend class CMyPreviewArea;
    void SetScrollBars();
    // The page shown into image_, at zoom × the page area's pixel ratio.
    void RenderImage();
    void PaintPage(QWidget* area);
    int RecordsPerPage() const;
    // Shows the page step pages on; past either end nothing changes.
    void StepPage(int step);

    CMyPrintContext& printing_;
    CPrn& prn_;
    QImage image_;
    double zoom_ = 1.0;
    double pixelRatio_ = 1.0;
    int pages_ = 0;
    int page_ = 0;    // the page shown, from 0
    int width_ = 0;   // W: the page at the design scale, pixels
    int height_ = 0;  // H
};
