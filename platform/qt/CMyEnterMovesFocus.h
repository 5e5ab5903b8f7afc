// CMyEnterMovesFocus: Enter (Return or the keypad's Enter) in a form's field moves the focus to
// the next control in tab order, as Tab does, instead of being typed or pressing the dialog's
// default button; the forms of the program are filled in field by field with Enter.
//
//     CMyEnterMovesFocus::Attach({txt_Host, txt_MailPortNo, txt_MailUser});
//
// Every other key reaches the control as before. The filter object is a child of its control
// and goes with it.
#pragma once

#include <QObject>
#include <initializer_list>

class QWidget;

class CMyEnterMovesFocus : public QObject {
  public:
    static void Attach(std::initializer_list<QWidget*> controls);

    // The focus moves on from control to the next control of its window, as Tab moves it.
    static void MoveOn(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit CMyEnterMovesFocus(QWidget* control);
};
