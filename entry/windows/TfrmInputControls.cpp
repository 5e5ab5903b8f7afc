// The entry form's construction: every control at its design place, the menu, the colours,
// the input-method modes and the typing limits; and the zoom that lays it all out larger.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <type_traits>

#include "AddressBookFields.h"
#include "CMyEntry.h"
#include "CMyLatinInput.h"
#include "CMyNewYearGrid.h"
#include "CMySjisValidator.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmInput.h"
#include "WhiteOnNavy.h"

namespace {

// Design size of the area below the menu, in pixels at 100 %. The rightmost column ends at 552 +
// 185 = 737 and the New Year grid at 216 + 205 = 421, so both just fit; a control placed beyond
// these limits would be cut off.
constexpr int kClientWidth = 745;
constexpr int kClientHeight = 432;

// An input method may compose into the field (names, addresses, notes).
void ImeOn(QWidget* w) {
    w->setAttribute(Qt::WA_InputMethodEnabled, true);
    w->setInputMethodHints(Qt::ImhNone);
}

// No composition: dates, codes, numbers, mail and web addresses are typed as they are.
void ImeOff(QLineEdit* e) {
    CMyLatinInput::Attach(e);
}

}  // namespace

// Only records the design rectangle and font height; the widget gets no geometry until ZoomForm
// walks design_. The rectangle is relative to the widget's parent, which is client or pan_Ctl.
// Handing back the same pointer type lets a control be made, placed, bound and stored in one
// expression.
template <class W>
W* TfrmInput::Place(W* w, int left, int top, int width, int height, int fontPx) {
    design_.push_back({w, QRect(left, top, width, height), fontPx});
    return w;
}

// Meant to run once: the widgets, design_ and the field bindings are all appended to, so a second
// call would double them. client has to exist before the helpers below are used, since they parent
// their widgets to it, and ZoomForm comes last because it needs the menu, client and the grid.
void TfrmInput::CreateControls() {
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Norvela"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    MainMenu = new QMenuBar(this);
    QMenu* file = MainMenu->addMenu(ToQString(u8"ファイル(&F)"));
    mnu_Input = file->addAction(ToQString(u8"登録(&I)"));
    mnu_Input->setShortcut(QKeySequence(Qt::Key_F5));
    mnu_Close = file->addAction(ToQString(u8"キャンセル(&C)"));
    addAction(mnu_Input);  // F5 works with the menu closed
    client = new QWidget(this);

    auto label = [this](const char8_t* text, int left, int top, int width, int height) {
        auto* l = new QLabel(ToQString(text), client);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setIndent(4);
        WhiteOnNavy(l);
        return Place(l, left, top, width, height);
    };
    // Makes a text field with its typing limit and input-method mode. maxBytes goes to the
    // validator; callers pass the size of the book field the text ends in, so the limit follows
    // the field table instead of being repeated here.
    auto edit = [this](const char* name, int maxBytes, bool ime, int left, int top, int width,
                       int height, int fontPx = 12) {
        auto* e = new QLineEdit(client);
        e->setObjectName(QString::fromLatin1(name));
        CMySjisValidator::Attach(e, maxBytes);
        if (ime) {
            ImeOn(e);
        } else {
            ImeOff(e);
        }
        return Place(e, left, top, width, height, fontPx);
    };
    auto combo = [this](const char* name, bool editable, int left, int top, int width, int height) {
        auto* c = new QComboBox(client);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        // By default Qt adds a typed text to the drop-down list when Enter is pressed. Enter moves
        // between fields here, so each honorific or prefecture typed by hand would otherwise grow
        // the list.
        if (editable) c->setInsertPolicy(QComboBox::NoInsert);
        return Place(c, left, top, width, height);
    };
    // A control that holds its field's text, limited to the field's size.
    const auto size = [](BookField field) { return FieldInfo(field).size; };
    // Files a control under its book field, choosing the list by pointer type: a QLineEdit goes to
    // fieldEdits_, anything else must be a combo box for fieldBoxes_. The choice is made at
    // compile time because neither list accepts the other's type. Controls that are not bound
    // (birthday, sex, categories, sender, check boxes) are not reached by walking these lists and
    // have to be shown and saved individually.
    const auto bind = [this](BookField field, auto* control) {
        if constexpr (std::is_same_v<decltype(control), QLineEdit*>) {
            fieldEdits_.push_back({field, control});
        } else {
            fieldBoxes_.push_back({field, control});
        }
        return control;
    };
    auto button = [this](QWidget* parent, const char* name, const char8_t* text, int left, int top,
                         int width, int height) {
        auto* b = new QPushButton(ToQString(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
        // would then press one of them instead of moving to the next field.
        b->setAutoDefault(false);
        return Place(b, left, top, width, height);
    };

    // The captions form a column from 8 to 73, meeting the fields that start at 72. A caption for
    // two lines spans both: 住所 runs from 136 to 180, covering the address lines at 136 and 160,
    // each 20 high. Moving a field means moving its caption too.
    label(u8"名前", 8, 8, 65, 24);
    label(u8"カナ", 8, 40, 65, 20);
    label(u8"性別", 8, 64, 65, 20);
    label(u8"生年月日", 8, 88, 65, 20);
    label(u8"郵便番号", 8, 112, 65, 20);
    label(u8"住所", 8, 136, 65, 44);
    label(u8"電話番号", 8, 184, 65, 20);
    label(u8"ＦＡＸ", 8, 208, 65, 20);
    label(u8"携帯番号", 8, 232, 65, 20);
    label(u8"メール", 8, 256, 65, 20);
    label(u8"HPアドレス", 8, 280, 65, 20);
    label(u8"大分類", 8, 312, 65, 20);
    label(u8"小分類", 8, 336, 65, 20);
    label(u8"備考", 8, 368, 65, 45);
    label(u8"敬称", 248, 40, 41, 20);

    txt_Name =
        bind(BookField::kName, edit("txt_Name", size(BookField::kName), true, 72, 8, 273, 24, 16));
    txt_Kana =
        bind(BookField::kKana, edit("txt_Kana", size(BookField::kKana), true, 72, 40, 169, 20));
    // Once filled, this box shows its first item, 様, as there is no reset to -1 like the one for
    // the prefecture and the 連名 honorifics.
    cbo_Keisyou = bind(BookField::kHonorific, combo("cbo_Keisyou", true, 288, 40, 57, 20));
    for (const char8_t* k : {u8"様", u8"殿", u8"御中", u8"先生"})
        cbo_Keisyou->addItem(ToQString(k));
    CMySjisValidator::Attach(cbo_Keisyou->lineEdit(), size(BookField::kHonorific));
    // Not editable, so the choice is one of the two rows: index 0 is 男 and 1 is 女. Reordering the
    // items changes what each index means.
    cbo_Seibetu = combo("cbo_Seibetu", false, 72, 63, 57, 20);
    cbo_Seibetu->addItem(ToQString(u8"男"));
    cbo_Seibetu->addItem(ToQString(u8"女"));
    chk_Sender = Place(new QCheckBox(ToQString(u8"差出人"), client), 336, 72, 73, 17);
    txt_Seinengappi = edit("txt_Seinengappi", size(BookField::kBirthday), false, 72, 88, 113, 20);
    lbl_Age = Place(new QLabel(client), 192, 88, 33, 17);
    lbl_Age->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QPalette p = lbl_Age->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        lbl_Age->setPalette(p);
    }
    lbl_Sai = Place(new QLabel(ToQString(u8"歳"), client), 232, 88, 25, 17);
    chk_Print = Place(new QCheckBox(ToQString(u8"印刷する"), client), 336, 96, 73, 17);
    // The code is typed freely and refused at the save when it does not fit.
    txt_Yubin = bind(BookField::kPostalCode, edit("txt_Yubin", 0, false, 72, 112, 113, 20));
    cmd_Address = button(client, "cmd_Address", u8"検索", 188, 111, 65, 22);
    cbo_Ken = bind(BookField::kPrefecture, combo("cbo_Ken", true, 72, 136, 81, 20));
    for (const std::string& p : CMyEntry::Prefectures()) cbo_Ken->addItem(ToQString(p));
    // An editable box shows its first item once filled: the first new contact would be stored
    // in 北海道 without the user choosing it.
    cbo_Ken->setCurrentIndex(-1);
    CMySjisValidator::Attach(cbo_Ken->lineEdit(), size(BookField::kPrefecture));
    // The combo helper sets no input-method mode, so the box's inner line edit gets it here.
    ImeOn(cbo_Ken->lineEdit());
    txt_Zyusyo1 = bind(BookField::kAddress1,
                       edit("txt_Zyusyo1", size(BookField::kAddress1), true, 152, 136, 273, 20));
    txt_Zyusyo2 = bind(BookField::kAddress2,
                       edit("txt_Zyusyo2", size(BookField::kAddress2), true, 72, 160, 353, 20));
    txt_Tel1 =
        bind(BookField::kPhone, edit("txt_Tel1", size(BookField::kPhone), false, 72, 184, 129, 20));
    txt_Tel2 =
        bind(BookField::kFax, edit("txt_Tel2", size(BookField::kFax), false, 72, 208, 129, 20));
    txt_Tel3 = bind(BookField::kMobile,
                    edit("txt_Tel3", size(BookField::kMobile), false, 72, 232, 129, 20));
    txt_EMail =
        bind(BookField::kMail, edit("txt_EMail", size(BookField::kMail), false, 72, 256, 313, 20));
    cmd_Mail = button(client, "cmd_Mail", u8"…", 388, 256, 25, 19);
    cmd_Mail->setToolTip(ToQString(u8"メールを作成"));
    txt_URL =
        bind(BookField::kWeb, edit("txt_URL", size(BookField::kWeb), false, 72, 280, 313, 20));
    cmd_WWW = button(client, "cmd_WWW", u8"…", 388, 280, 25, 19);
    cmd_WWW->setToolTip(ToQString(u8"ホームページを開く"));
    // Both category boxes start empty and accept only names from their list; new names come from
    // the editor behind the 編集 buttons.
    cbo_Div1 = combo("cbo_Div1", false, 72, 312, 185, 20);
    cmd_Db1 = button(client, "cmd_Db1", u8"編集...", 260, 312, 53, 20);
    cbo_Div2 = combo("cbo_Div2", false, 72, 336, 185, 20);
    cmd_Db2 = button(client, "cmd_Db2", u8"編集...", 260, 336, 53, 20);
    txt_Bikou1 = bind(BookField::kNote1,
                      edit("txt_Bikou1", size(BookField::kNote1), true, 72, 368, 337, 20));
    txt_Bikou2 = bind(BookField::kNote2,
                      edit("txt_Bikou2", size(BookField::kNote2), true, 72, 392, 337, 20));

    // The 連名 column right of the form: a name and its honorific a row, then the sender.
    label(u8"連名", 552, 8, 185, 20);
    // Rows are 24 apart, giving tops of 32, 56, 80 and 104; the last ends at 124, above the 差出人
    // caption at 136. Object names count from 1, so row 0 is txt_Joint1.
    for (int i = 0; i < 4; ++i) {
        const int top = 32 + 24 * i;
        const std::string n = std::to_string(i + 1);
        txt_Joint[i] = bind(JointField(i), edit(("txt_Joint" + n).c_str(), size(JointField(i)),
                                                true, 552, top, 121, 20));
        cbo_JointKeisyou[i] = bind(JointHonorificField(i),
                                   combo(("cbo_JointKeisyou" + n).c_str(), true, 680, top, 57, 20));
        for (const char8_t* k : {u8"様", u8"殿", u8"御中", u8"先生"})
            cbo_JointKeisyou[i]->addItem(ToQString(k));
        CMySjisValidator::Attach(cbo_JointKeisyou[i]->lineEdit(), size(JointHonorificField(i)));
        // Leaves the honorific blank while the row has no name; otherwise four unused rows would
        // each show 様. txt_JointChange supplies it when a name is typed.
        cbo_JointKeisyou[i]->setCurrentIndex(-1);
    }
    label(u8"差出人", 552, 136, 185, 20);
    cbo_SenderName = combo("cbo_SenderName", false, 552, 160, 185, 20);
    label(u8"年賀状", 552, 192, 185, 20);
    grd_NewYear = Place(new CMyNewYearGrid(client), 552, 216, 185, 205);

    // The buttons below are children of this panel, so their positions count from its corner:
    // cmd_New at 8, 8 appears at 432, 224 in client.
    pan_Ctl = Place(new QFrame(client), 424, 216, 113, 193);
    WhiteOnNavy(pan_Ctl);
    cmd_New = button(pan_Ctl, "cmd_New", u8"新規作成(&N)", 8, 8, 97, 25);
    cmd_Left = button(pan_Ctl, "cmd_Left", u8"◀", 8, 40, 41, 25);
    cmd_Left->setToolTip(ToQString(u8"前のデータ"));
    cmd_Right = button(pan_Ctl, "cmd_Right", u8"▶", 64, 40, 41, 25);
    cmd_Right->setToolTip(ToQString(u8"次のデータ"));
    cmd_Input = button(pan_Ctl, "cmd_Input", u8"登録(&I)", 8, 88, 97, 25);
    cmd_Del = button(pan_Ctl, "cmd_Del", u8"削除(&D)", 8, 112, 97, 25);
    chk_Continu = Place(new QCheckBox(ToQString(u8"連続処理"), pan_Ctl), 32, 136, 73, 17);
    cmd_Close = button(pan_Ctl, "cmd_Close", u8"キャンセル(&C)", 8, 160, 97, 25);

    // Text the name-shaped fields hold in their field; the Enter key moves on.
    for (QWidget* w : client->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->installEventFilter(this);
    }
    // The two check boxes stand in the chain of fields: Enter passes them too, or a user
    // typing from field to field would be stuck on 差出人 with the next keys going nowhere.
    chk_Sender->installEventFilter(this);
    chk_Print->installEventFilter(this);
    ZoomForm(100);
}

// Every size is computed from the design values, not from the current geometry, so zooming
// repeatedly adds up no rounding errors. A percentage below 1 counts as 100. Division truncates:
// at 150 % the 検索 button's 188, 111, 65, 22 becomes 282, 166, 97, 33.
void TfrmInput::ZoomForm(int percent) {
    if (percent < 1) percent = 100;
    auto scaled = [percent](int v) { return v * percent / 100; };
    for (const Design& d : design_) {
        d.widget->setGeometry(scaled(d.rect.left()), scaled(d.rect.top()), scaled(d.rect.width()),
                              scaled(d.rect.height()));
        QFont f = d.widget->font();
        // A font of 0 pixels is not valid in Qt, and small zooms reach it: 12 * 5 / 100 is 0.
        f.setPixelSize(std::max(1, scaled(d.fontPx)));
        if (d.widget == lbl_Age) f.setBold(true);
        d.widget->setFont(f);
    }
    // Runs after the loop, when the grid already has its new geometry and font.
    grd_NewYear->Fit(scaled(17));
    // The menu bar is not in design_: its height is its own size hint and does not follow the
    // zoom. The client area starts below it, and the window is fixed at the sum, since nothing
    // here would re-lay the controls if the user resized it.
    const int menuHeight = MainMenu->sizeHint().height();
    MainMenu->setGeometry(0, 0, scaled(kClientWidth), menuHeight);
    client->setGeometry(0, menuHeight, scaled(kClientWidth), scaled(kClientHeight));
    setFixedSize(scaled(kClientWidth), menuHeight + scaled(kClientHeight));
}
