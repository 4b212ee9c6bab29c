#pragma once
// One thin widget class per component kind. Each fires its events by these rules, which every
// form relies on:
//   TCheckBox     OnClick on every change of the checked state, from the user or from code.
//   TRadioButton  OnClick when it becomes checked (user or code), unchecking the radio buttons
//                 of its parent; set to unchecked it runs nothing.
//   TTrackBar, TSpinEdit, TRxSpinEdit, TEdit, TFilenameEdit
//                 OnChange on every change of position, value or text, from the user or code.
//   TComboBox     OnChange on the user's choice only; SetItemIndex fires nothing.
//   TListBox      SetItemIndex fires nothing; OnClick on the user's click.
//   TSpeedButton  SetDown fires nothing; OnClick on the user's click.
//   TButton, TPanel  OnClick on the user's click.
// A handler started by the user runs guarded (errors go to the application's error handler);
// one started from code runs directly, so its error reaches the caller.
// TEdit and TFilenameEdit hold one line: a line break set, typed or pasted becomes a blank, as
// their texts are kept in line-based files.
#include "common/colors.h"
#include "common/form_state.h"
#include "toolkit/form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <optional>

// What every component has: a name, a class name, a kind for form-state files, its widget.
class Component : public StateComponent {
public:
    QString Name;

    QString componentName() const override { return Name; }
    QString className() const override { return m_className; }
    StateKind stateKind() const override { return m_kind; }
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;

    // A class derived from the kind's class keeps the kind and reports its own name.
    void SetClassName(const QString& name) { m_className = name; }
    QWidget* Widget() const { return m_widget; }
    Form* OwnerForm() const { return m_form; }
    void setOwnerForm(Form* form) { m_form = form; }

    int Left() const { return m_widget->x(); }
    int Top() const { return m_widget->y(); }
    void SetLeft(int left) { m_widget->move(left, m_widget->y()); }
    void SetTop(int top) { m_widget->move(m_widget->x(), top); }
    bool Enabled() const { return m_widget->isEnabled(); }
    void SetEnabled(bool enabled) { m_widget->setEnabled(enabled); }
    bool Visible() const { return m_widget->isVisibleTo(m_widget->parentWidget()); }
    void SetVisible(bool visible) { m_widget->setVisible(visible); }

protected:
    Component(QWidget* widget, const char* className, StateKind kind)
        : m_widget(widget), m_className(QLatin1String(className)), m_kind(kind)
    {}

private:
    QWidget* m_widget;
    Form* m_form = nullptr;
    QString m_className;
    StateKind m_kind;
};

// Sets a widget's background to a stored colour value.
void SetWidgetColor(QWidget* widget, TColor color, QPalette::ColorRole role = QPalette::Window);

class TLabel : public QLabel, public Component {
public:
    explicit TLabel(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    QString FontName() const { return font().family(); }
    void SetFontName(const QString& name);
    // Font size in points (96 pixels per inch, as the forms were designed).
    int FontSize() const { return m_fontPoints; }
    void SetFontSize(int points);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    // Runs on the user's click (a link-style label shows a hand pointer when one is set).
    Handler OnClick;

protected:
    TLabel(QWidget* parent, const char* className, StateKind kind);
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_fontPoints = 8;
    TColor m_fontColor = clWindowText;
};

// The RX library's label: only its caption is kept in form-state files.
class TRxLabel : public TLabel {
public:
    explicit TRxLabel(QWidget* parent);
};

class TEdit : public QLineEdit, public Component {
public:
    explicit TEdit(QWidget* parent);
    QString Text() const { return text(); }
    void SetText(const QString& text);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnChange;

private:
    TColor m_color = clWindow;
};

// A mouse press on a component, with the button pressed (before any click it may make).
using MouseDownHandler = std::function<void(Qt::MouseButton button)>;

class TCheckBox : public QCheckBox, public Component {
public:
    explicit TCheckBox(QWidget* parent);
    // Sets the text, widening the box when the font needs more room than the design gave.
    void SetCaption(const QString& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnClick;
    MouseDownHandler OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TRadioButton : public QRadioButton, public Component {
public:
    explicit TRadioButton(QWidget* parent);
    // Sets the text, widening the button when the font needs more room than the design gave.
    void SetCaption(const QString& caption);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnClick;
    MouseDownHandler OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A panel with a background colour and an optional centred caption; also the colour swatch.
class TPanel : public QFrame, public Component {
public:
    explicit TPanel(QWidget* parent);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    enum class Bevel { None, Raised, Lowered };
    void SetBevel(Bevel bevel);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor m_color = clBtnFace;
    QString m_caption;
};

// A panel with a caption bar along its top (20 pixels): the caption on the left, flat help and
// close buttons on the right. Its children lie below the bar. The close button hides the panel
// after OnClose; the help button runs OnHelp. Component class "TJvCaptionPanel".
// A panel with a caption bar holding its title and the help and close buttons. Dragging the bar
// with the left button moves the panel within its parent; it stays where it is left (hiding and
// showing it keeps the place), and it is kept inside the parent whenever it is shown or moved, so
// its caption can always be reached.
class TCaptionPanel : public TPanel {
public:
    static constexpr int CaptionHeight = 20;
    explicit TCaptionPanel(QWidget* parent);
    QString CaptionText() const;
    void SetCaptionText(const QString& caption);
    // The bar's colour and the caption's (and buttons') colour.
    void SetCaptionColors(TColor bar, TColor text);
    QToolButton* HelpButton() const { return m_help; }
    QToolButton* CloseButton() const { return m_close; }
    // The caption's text on the bar; a drag of it (or of the bar) moves the panel.
    QLabel* CaptionLabel() const { return m_caption; }
    Handler OnClose;
    Handler OnHelp;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The place nearest to topLeft at which the whole panel is inside its parent (its top left
    // corner when the parent is smaller).
    QPoint insideParent(QPoint topLeft) const;
    QWidget* m_bar;
    QLabel* m_caption;
    QToolButton* m_help;
    QToolButton* m_close;
    // While dragged: where in the panel the bar was grabbed.
    std::optional<QPoint> m_grab;
};

class TTrackBar : public QSlider, public Component {
public:
    explicit TTrackBar(QWidget* parent);
    int Position() const { return value(); }
    void SetPosition(int position);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnChange;
};

class TSpinEdit : public QSpinBox, public Component {
public:
    explicit TSpinEdit(QWidget* parent);
    int Value() const { return value(); }
    void SetValue(int value);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnChange;
};

class TRxSpinEdit : public QDoubleSpinBox, public Component {
public:
    explicit TRxSpinEdit(QWidget* parent);
    double Value() const { return value(); }
    void SetValue(double value);
    // Sets the decimals (2 at first) and narrows the range to the values a form-state file keeps
    // exactly, those of at most 15 significant digits: +-(10^(15 - decimals) - 10^-decimals).
    void SetDecimals(int decimals);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnChange;
};

// A drop-down list without typing.
class TComboBox : public QComboBox, public Component {
public:
    explicit TComboBox(QWidget* parent);
    int ItemIndex() const { return currentIndex(); }
    // Selects an item (-1: none; out of range: none). Runs no handler.
    void SetItemIndex(int index);
    // The text of the selected item, or the empty text.
    QString SelectedText() const { return currentIndex() < 0 ? QString() : itemText(currentIndex()); }
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    void restoredFromStore() override;
    Handler OnChange;
};

class TListBox : public QListWidget, public Component {
public:
    explicit TListBox(QWidget* parent);
    // The selected item's row, -1 when none is selected. The current row alone does not count:
    // Qt makes a row current, unselected, when the list gets the focus. With several selected,
    // the current one if it is among them, else the first.
    int ItemIndex() const;
    // The item ItemIndex() names, or null.
    QListWidgetItem* SelectedItem() const { return ItemIndex() < 0 ? nullptr : item(ItemIndex()); }
    // Selects an item (-1: none). Runs no handler.
    void SetItemIndex(int index);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnClick;
};

// A flat tool button. With a group index above 0 the buttons of one parent and group act as a
// radio group: a click sets the button down and the others up (or up again with AllowAllUp).
class TSpeedButton : public QToolButton, public Component {
public:
    explicit TSpeedButton(QWidget* parent);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    int GroupIndex = 0;
    bool AllowAllUp = false;
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    // The caption's colour: a flat button shows no face until hovered, so on a dark panel its
    // text must be light to be read at all. The face it shows under the pointer (or pressed)
    // takes a shade that the caption stands out on: dark for a light caption, light for a dark one.
    void SetFontColor(TColor color);
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnClick;

private:
    void userClicked();
    void releaseGroupSiblings();
};

// An edit field for a file name with a browse button that opens a file dialog.
class TFilenameEdit : public QWidget, public Component {
public:
    explicit TFilenameEdit(QWidget* parent);
    QString FileName() const;
    void SetFileName(const QString& fileName);
    // The open dialog's filter, "Bitmap (*.bmp)|*.bmp" style or Qt style.
    QString Filter;
    QVariant stateValue(const char* suffix) const override;
    void applyStateValue(const char* suffix, const QVariant& value) override;
    Handler OnChange;
    QLineEdit* EditField() const { return m_edit; }
    QToolButton* BrowseButton() const { return m_browse; }

private:
    void browse();
    QLineEdit* m_edit;
    QToolButton* m_browse;
};

class TButton : public QPushButton, public Component {
public:
    explicit TButton(QWidget* parent);
    void SetCaption(const QString& caption) { setText(caption); }
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
    Handler OnClick;
};

class TGroupBox : public QGroupBox, public Component {
public:
    explicit TGroupBox(QWidget* parent);
    void SetCaption(const QString& caption) { setTitle(caption); }
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
    // The user's click on the box itself (not on a control in it).
    Handler OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture, scaled into the component's rectangle (keeping its shape when Proportional).
class TImage : public QLabel, public Component {
public:
    explicit TImage(QWidget* parent);
    const QImage& Picture() const { return m_picture; }
    // Shows the picture; a null picture empties the component.
    void SetPicture(const QImage& picture);
    bool Proportional = false;
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showScaled();
    QImage m_picture;
};

// Static text with an optional border.
class TStaticText : public QLabel, public Component {
public:
    explicit TStaticText(QWidget* parent);
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
};

// A sunken frame or line that groups other components visually.
class TBevel : public QFrame, public Component {
public:
    explicit TBevel(QWidget* parent);
    // A horizontal line instead of a box.
    void SetLine() { setFrameStyle(QFrame::HLine | QFrame::Sunken); }
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
};

// Multi-line text.
class TMemo : public QPlainTextEdit, public Component {
public:
    explicit TMemo(QWidget* parent);
    QString Text() const { return toPlainText(); }
    void SetText(const QString& text) { setPlainText(text); }
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
};

// A stack of named pages; one shows at a time.
class TNotebook : public QStackedWidget, public Component {
public:
    explicit TNotebook(QWidget* parent);
    // Adds a page and returns it, to parent the page's components.
    QWidget* AddPage(const QString& name);
    QString ActivePage() const;
    // Shows the page of that name (ignoring letter case); an unknown name changes nothing.
    void SetActivePage(const QString& name);
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}

private:
    QStringList m_pageNames;
};

// Runs onEnter (guarded) when Return or Enter is pressed in the field; the key goes no further.
// Other keys are typed as usual.
void OnEnterKey(QWidget* field, Handler onEnter);

// Converts a filter of the form "Bitmap (*.bmp)|*.bmp|All (*.*)|*.*" to Qt's ";;" form.
QString ToQtFileFilter(const QString& filter);
