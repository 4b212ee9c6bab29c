/*
 * Builds the component classes as thin layers over Qt widgets, turning Qt's signals and events
 * into calls of the public handlers. A user's action arrives by a signal or an overridden event
 * and runs its handler through RunGuarded. A value setter called from code blocks the widget's
 * signals while it changes the value, then calls the handler directly where the class's rules ask
 * for one, so a change does not run it twice. Form state is read and restored by suffix: each
 * class answers for its own suffixes, leaves the rest to its base, and restores through the public
 * setters, with all their effects.
 */
#include "toolkit/components.h"

#include "common/atomic_file.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Compares the characters, as == on two char pointers would compare addresses. The match is exact,
// letter case included, and neither pointer may be null.
bool is(const char* suffix, const char* expected)
{
    return std::strcmp(suffix, expected) == 0;
}

// Pixels for a size in points at the forms' design resolution of 96 pixels per inch.
int pointsToPixels(int points)
{
    // Adding 36, half of 72, rounds to the nearest pixel instead of down: 8 points give (768 + 36)
    // / 72 = 11, the exact size being 10.67.
    return (points * 96 + 36) / 72;
}

// Keeps a one-line field on one line whatever is pasted into it: each line break becomes a blank.
// The fields' texts go into line-based files, where a line break would start another line.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Corrects the input in place and then accepts it, so the field takes the cleaned text instead
    // of refusing the paste.
    State validate(QString& input, int&) const override
    {
        input = OneLine(input);
        return Acceptable;
    }
};

// Widens a widget to its size hint; the design's fonts were narrower than the fallbacks.
void widenToFit(QWidget* widget)
{
    // Only ever widens: a widget with room to spare keeps the width its form gave it, and a
    // shorter caption later does not narrow it again.
    if (widget->sizeHint().width() > widget->width())
        widget->resize(widget->sizeHint().width(), widget->height());
}

} // namespace

void SetWidgetColor(QWidget* widget, TColor color, QPalette::ColorRole role)
{
    // Changes one role in a copy of the current palette, so colours set earlier for other roles
    // stay.
    QPalette palette = widget->palette();
    palette.setColor(role, ColorToQColor(color));
    widget->setPalette(palette);
    // A plain child widget does not paint its Window colour unless told to, so without this the
    // parent would show through. Other roles are used by the widget's own drawing.
    if (role == QPalette::Window)
        widget->setAutoFillBackground(true);
}

// ---- Component ----------------------------------------------------------------------------

QVariant Component::stateValue(const char* suffix) const
{
    if (is(suffix, ".left"))
        return Left();
    if (is(suffix, ".top"))
        return Top();
    if (is(suffix, ".width"))
        return m_widget->width();
    if (is(suffix, ".height"))
        return m_widget->height();
    // An invalid value tells the caller that the suffix names nothing this component keeps.
    return {};
}

// Each entry changes one coordinate or one dimension and keeps the other, so the four may be
// applied in any order. An unknown suffix changes nothing.
void Component::applyStateValue(const char* suffix, const QVariant& value)
{
    if (is(suffix, ".left"))
        SetLeft(value.toInt());
    else if (is(suffix, ".top"))
        SetTop(value.toInt());
    else if (is(suffix, ".width"))
        m_widget->resize(value.toInt(), m_widget->height());
    else if (is(suffix, ".height"))
        m_widget->resize(m_widget->width(), value.toInt());
}

// ---- TLabel, TRxLabel -----------------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : TLabel(parent, "TLabel", StateKind::Label) {}

// Lets a derived label report its own class name and state kind. QLabel comes first among the
// bases, so the widget is built before Component stores the pointer to it; the other classes here
// keep the same order.
TLabel::TLabel(QWidget* parent, const char* className, StateKind kind)
    : QLabel(parent), Component(this, className, kind)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The position is checked because the release may come after the pointer has left the label;
    // such a release runs nothing.
    if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        RunGuarded(OnClick);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    // A label sizes itself to its caption unless given a size by its form.
    adjustSize();
}

void TLabel::SetFontName(const QString& name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

void TLabel::SetFontSize(int points)
{
    // The points are kept apart because the font holds whole pixels and could not give them back
    // exactly: 8 points become 11 pixels, which would read as 8.25 points.
    m_fontPoints = points;
    QFont f = font();
    // Qt refuses a pixel size of zero or less, so a size of 0 points is raised to 1 pixel.
    f.setPixelSize(std::max(1, pointsToPixels(points)));
    setFont(f);
}

void TLabel::SetFontColor(TColor color)
{
    // Kept as given, so FontColor and the form state return the stored colour value and not one
    // converted back from the palette.
    m_fontColor = color;
    SetWidgetColor(this, color, QPalette::WindowText);
}

QVariant TLabel::stateValue(const char* suffix) const
{
    if (is(suffix, ".caption"))
        return Caption();
    if (is(suffix, ".fontname"))
        return FontName();
    if (is(suffix, ".fontsize"))
        return FontSize();
    if (is(suffix, ".fontcolor"))
        return FontColor();
    return Component::stateValue(suffix);
}

// Applying a caption resizes the label to fit it, so a width or height has to be applied after the
// caption to last.
void TLabel::applyStateValue(const char* suffix, const QVariant& value)
{
    if (is(suffix, ".caption"))
        SetCaption(value.toString());
    else if (is(suffix, ".fontname"))
        SetFontName(value.toString());
    else if (is(suffix, ".fontsize"))
        SetFontSize(value.toInt());
    else if (is(suffix, ".fontcolor"))
        SetFontColor(value.toInt());
    else
        Component::applyStateValue(suffix, value);
}

// Differs from TLabel only in the class name and the state kind it reports.
TRxLabel::TRxLabel(QWidget* parent) : TLabel(parent, "TRxLabel", StateKind::RxLabel) {}

// ---- TEdit ---------------------------------------------------------------------------------

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), Component(this, "TEdit", StateKind::Edit)
{
    setValidator(new OneLineValidator(this));
    // textEdited comes from the user's editing and not from setText, which leaves SetText to run
    // OnChange for changes from code.
    connect(this, &QLineEdit::textEdited, this, [this] { RunGuarded(OnChange); });
}

// The comparison is made after line breaks are replaced: with "a b" in the field, setting "a", a
// line feed and "b" counts as no change and runs nothing.
void TEdit::SetText(const QString& given)
{
    const QString newText = OneLine(given); // setText skips the validator
    if (newText == text())
        return;
    {
        const QSignalBlocker block(this);
        setText(newText);
    }
    // Runs after the blocker's scope has ended, so the field's signals work normally again for
    // whatever the handler does.
    if (OnChange)
        OnChange();
}

void TEdit::SetColor(TColor color)
{
    m_color = color;
    // A line edit fills its field with the Base role; the default role, Window, would not colour
    // it.
    SetWidgetColor(this, color, QPalette::Base);
}

QVariant TEdit::stateValue(const char* suffix) const
{
    if (is(suffix, ".text"))
        return Text();
    if (is(suffix, ".color"))
        return Color();
    return Component::stateValue(suffix);
}

void TEdit::applyStateValue(const char* suffix, const QVariant& value)
{
    if (is(suffix, ".text"))
        SetText(value.toString());
    else if (is(suffix, ".color"))
        SetColor(value.toInt());
    else
        Component::applyStateValue(suffix, value);
}

// ---- TCheckBox, TRadioButton ----------------------------------------------------------------

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent), Component(this, "TCheckBox", StateKind::CheckBox)
{
    // toggled comes for the mouse and the keyboard alike. SetChecked blocks it and calls OnClick
    // itself, so that an error in the handler reaches the code that made the change.
    connect(this, &QCheckBox::toggled, this, [this] { RunGuarded(OnClick); });
}

void TCheckBox::mousePressEvent(QMouseEvent* event)
{
    // Runs before Qt handles the press, so the handler still sees the old checked state; the box
    // toggles on the release.
    if (OnMouseDown) {
        const Qt::MouseButton button = event->button();
        RunGuarded([this, button] { OnMouseDown(button); });
    }
    QCheckBox::mousePressEvent(event);
}

void TCheckBox::SetCaption(const QString& caption)
{
    setText(caption);
    widenToFit(this);
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    {
        const QSignalBlocker block(this);
        setChecked(checked);
    }
    if (OnClick)
        OnClick();
}

QVariant TCheckBox::stateValue(const char* suffix) const
{
    if (is(suffix, ".checked"))
        return Checked();
    return Component::stateValue(suffix);
}

void TCheckBox::applyStateValue(const char* suffix, const QVariant& value)
{
    if (is(suffix, ".checked"))
        SetChecked(value.toBool());
    else
        Component::applyStateValue(suffix, value);
}

TRadioButton::TRadioButton(QWidget* parent)
    : QRadioButton(parent), Component(this, "TRadioButton", StateKind::RadioButton)
{
    // Choosing one radio button makes Qt uncheck another, which emits toggled as well. Passing on
    // only the checked case makes one switch run one OnClick, that of the button chosen.
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            RunGuarded(OnClick);
    });
}

void TRadioButton::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        const Qt::MouseButton button = event->button();
        RunGuarded([this, button] { OnMouseDown(button); });
    }
    QRadioButton::mousePressEvent(event);
}

void TRadioButton::SetCaption(const QString& caption)
{
    setText(caption);
    widenToFit(this);
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    if (!checked) {
        // Qt refuses to uncheck the checked button of an exclusive set; leaving none checked
        // is allowed here.
        const QSignalBlocker block(this);
        // Exclusiveness is off only for the uncheck itself. It must come back on afterwards, or a
        // later click would no longer uncheck the sibling buttons.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    {
        // Only this button is silenced. The sibling that Qt unchecks still emits toggled, with
        // false, which the connection made in its constructor ignores.
        const QSignalBlocker block(this);
        setChecked(true); // unchecks the radio buttons of the same parent
    }
    if (OnClick)
        OnClick();
}

QVariant TRadioButton::stateValue(const char* suffix) const
{
    if (is(suffix, ".checked"))
        return Checked();
    return Component::stateValue(suffix);
}

void TRadioButton::applyStateValue(const char* suffix, const QVariant& value)
{
    if (is(suffix, ".checked"))
        SetChecked(value.toBool());
    else
        Component::applyStateValue(suffix, value);
}

// ---- TPanel --------------------------------------------------------------------------------

TPanel::TPanel(QWidget* parent) : QFrame(parent), Component(this, "TPanel", StateKind::Panel)
{
    SetBevel(Bevel::Raised);
    // m_color already starts with this value; the call is needed to put it into the palette and to
    // turn on the background fill.
    SetColor(clBtnFace);
}

void TPanel::SetColor(TColor color)
{
    m_color = color;
    SetWidgetColor(this, color);
}

void TPanel::SetCaption(const QString& caption)
{
    m_caption = caption;
    // The caption is drawn by paintEvent and not held by a child widget, so a repaint has to be
    // asked for.
    update();
}

void TPanel::SetBevel(Bevel bevel)
{
    switch (bevel) {
    case Bevel::None: setFrameStyle(QFrame::NoFrame); break;
    case Bevel::Raised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case Bevel::Lowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    }
    setLineWidth(1);
}

void TPanel::paintEvent(QPaintEvent* event)
{
    // The frame goes first and the caption over it, centred in contentsRect, which leaves out the
    // frame's width.
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

// m_bar is declared before the other three and so is built first, which they need as they take it
// for their parent. Their positions are therefore relative to the bar, and Qt deletes them along
// with it.
TCaptionPanel::TCaptionPanel(QWidget* parent)
    : TPanel(parent), m_bar(new QWidget(this)), m_caption(new QLabel(m_bar)), m_help(new QToolButton(m_bar)),
      m_close(new QToolButton(m_bar))
{
    SetClassName(QStringLiteral("TJvCaptionPanel"));
    m_bar->setAutoFillBackground(true);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setIndent(4);
    m_help->setText(QStringLiteral("?"));
    m_help->setToolTip(QStringLiteral("Help"));
    m_close->setText(QStringLiteral("\u00D7"));
    m_close->setToolTip(QStringLiteral("Close"));
    // A screen reader would read "question mark" and "multiplication sign".
    m_help->setAccessibleName(QStringLiteral("Help"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    for (QToolButton* button : { m_help, m_close }) {
        button->setAutoRaise(true);
        // Keeps the buttons out of the tab order and leaves the keyboard focus where it was when
        // one is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(bold);
    }
    connect(m_help, &QToolButton::clicked, this, [this] { RunGuarded(OnHelp); });
    connect(m_close, &QToolButton::clicked, this, [this] {
        // The handler runs while the panel is still showing. As the guard passes errors to the
        // application's error handler, the panel is hidden even when OnClose fails.
        RunGuarded(OnClose);
        hide();
    });
    SetCaptionColors(clBlack, clWhite);
    // The bar and its caption take the drag; the buttons keep their clicks.
    for (QWidget* handle : { m_bar, static_cast<QWidget*>(m_caption) }) {
        handle->installEventFilter(this);
        handle->setCursor(Qt::SizeAllCursor);
    }
}

QPoint TCaptionPanel::insideParent(QPoint topLeft) const
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return topLeft;
    // In a parent 300 wide, a panel 200 wide is held to x from 0 to 100: 150 becomes 100 and -20
    // becomes 0. In a parent narrower than the panel the upper limit is negative, and the outer
    // max, applied last, gives 0.
    const int x = std::max(0, std::min(topLeft.x(), parent->width() - width()));
    const int y = std::max(0, std::min(topLeft.y(), parent->height() - height()));
    return { x, y };
}

void TCaptionPanel::showEvent(QShowEvent* event)
{
    TPanel::showEvent(event);
    // A place kept from a larger window (or a form-state file) must not hide the caption.
    const QPoint inside = insideParent(pos());
    if (inside != pos())
        move(inside);
}

// m_grab is the state of a drag: a left press sets it, moves count only while it is set, and the
// left release empties it. Returning true keeps the event from the bar or the caption; false lets
// them handle it as usual.
bool TCaptionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_bar && watched != m_caption)
        return TPanel::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        // Goes through global coordinates because the event's own position is relative to the bar
        // or the caption, whichever was hit, while the offset needed is from the panel's corner.
        m_grab = mapFromGlobal(press->globalPosition().toPoint());
        // Brings the panel in front of its siblings, so that it is not dragged behind them.
        raise();
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!m_grab || !parentWidget())
            return false;
        // Grabbed at (30, 5), with the pointer now at (130, 45) in the parent, the panel goes to
        // (100, 40): the grabbed point stays under the pointer until insideParent holds the panel
        // back.
        const QPoint at = parentWidget()->mapFromGlobal(move->globalPosition().toPoint()) - *m_grab;
        // The local variable move hides QWidget::move, hence the explicit this.
        this->move(insideParent(at));
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Releasing another button during a drag does not end it.
        if (!m_grab || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_grab.reset();
        return true;
    default: return false;
    }
}

QString TCaptionPanel::CaptionText() const
{
    return m_caption->text();
}

void TCaptionPanel::SetCaptionText(const QString& caption)
{
    m_caption->setText(caption);
}

void TCaptionPanel::SetCaptionColors(TColor bar, TColor text)
{
    SetWidgetColor(m_bar, bar);
    SetWidgetColor(m_caption, text, QPalette::WindowText);
    // The buttons take the bar's colour as their face and the caption's as their text, so they
    // blend into the bar.
    for (QToolButton* button : { m_help, m_close }) {
        SetWidgetColor(button, text, QPalette::ButtonText);
        SetWidgetColor(button, bar, QPalette::Button);
    }
}

// With a caption height of 20 and a width of 200, the close button starts at 180 and the help
// button at 160, each 18 pixels square and 1 below the top, which leaves 160 for the caption.
// Below a width of 40 the caption's width is held at 0 instead of turning negative.
void TCaptionPanel::resizeEvent(QResizeEvent* event)
{
    TPanel::resizeEvent(event);
    const int w = width();
    m_bar->setGeometry(0, 0, w, CaptionHeight);
    m_close->setGeometry(w - CaptionHeight, 1, CaptionHeight - 2, CaptionHeight - 2);
    m_help->setGeometry(w - 2 * CaptionHeight, 1, CaptionHeight - 2, CaptionHeight - 2);
    m_caption->setGeometry(0, 0, std::max(0, w - 2 * CaptionHeight), CaptionHeight);
    // Children created after the constructor lie above the bar in the stacking order; raising it
    // again keeps them from covering it.
    m_bar->raise();
}

void TPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        RunGuarded(OnClick);
}

QVariant TPanel::stateValue(const char* suffix) const
{
    if (is(suffix, ".color"))
        return Color();
    return Component::stateValue(suffix);
}

void TPanel::applyStateValue(const char* suffix, const QVariant& value)
{
    if (is(suffix, ".color"))
        SetColor(value.toInt());
    else
        Component::applyStateValue(suffix, value);
}

// ---- TTrackBar, TSpinEdit, TRxSpinEdit -----------------------------------------------------

TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), Component(this, "TTrackBar", StateKind::TrackBar)
{
    // setValue clamps to this range, so a form that needs larger positions has to widen it before
    // setting one.
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
    connect(this, &QSlider::valueChanged, this, [this] { RunGuarded(OnChange); });
}

void TTrackBar::SetPosition(int position)
{
    const int old = value();
    {
        const QSignalBlocker block(this);
        setValue(position);
    }
    // Compares what the slider holds now, not the argument, as the slider clamps: at 10 in a range
    // of 0 to 10, SetPosition(15) leaves 10 and runs nothing.
    if (value() != old && OnChange)
        OnChange();
}

QVariant TTrackBar::stateValue(const char* suffix) const
{
    return is(suffix, ".position") ? QVariant(Position()) : Component::stateValue(suffix);
}

void TTrackBar::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".position"))
        SetPosition(v.toInt());
    else
        Component::applyStateValue(suffix, v);
}

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent), Component(this, "TSpinEdit", StateKind::SpinEdit)
{
    // Replaces the spin box's default range of 0 to 99, which would clamp larger or negative
    // values set from code or restored.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connect(this, &QSpinBox::valueChanged, this, [this] { RunGuarded(OnChange); });
}

void TSpinEdit::SetValue(int newValue)
{
    const int old = value();
    {
        const QSignalBlocker block(this);
        setValue(newValue);
    }
    // As with TTrackBar, a value clamped back to the old one counts as no change.
    if (value() != old && OnChange)
        OnChange();
}

QVariant TSpinEdit::stateValue(const char* suffix) const
{
    return is(suffix, ".value") ? QVariant(Value()) : Component::stateValue(suffix);
}

void TSpinEdit::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".value"))
        SetValue(v.toInt());
    else
        Component::applyStateValue(suffix, v);
}

TRxSpinEdit::TRxSpinEdit(QWidget* parent)
    : QDoubleSpinBox(parent), Component(this, "TRxSpinEdit", StateKind::RxSpinEdit)
{
    // Sets the range along with the decimals; the default range ends at 99.99.
    SetDecimals(2);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] { RunGuarded(OnChange); });
}

void TRxSpinEdit::SetValue(double newValue)
{
    const double old = value();
    {
        const QSignalBlocker block(this);
        setValue(newValue);
    }
    // The spin box rounds to its decimals before storing, so with 2 decimals, setting 1.234 over
    // 1.23 leaves 1.23 and runs nothing.
    if (value() != old && OnChange)
        OnChange();
}

void TRxSpinEdit::SetDecimals(int decimals)
{
    // Comes before setRange, which rounds its limits to the decimals in force.
    setDecimals(decimals);
    // Files write floats with 15 significant digits: a value with more would come back otherwise.
    const double limit = std::pow(10., 15 - decimals) - std::pow(10., -decimals);
    // With 2 decimals the limit is 10^13 - 0.01 = 9999999999999.99: 13 digits before the point and
    // 2 after it, 15 in all.
    setRange(-limit, limit);
}

QVariant TRxSpinEdit::stateValue(const char* suffix) const
{
    return is(suffix, ".value") ? QVariant(Value()) : Component::stateValue(suffix);
}

void TRxSpinEdit::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".value"))
        SetValue(v.toDouble());
    else
        Component::applyStateValue(suffix, v);
}

// ---- TComboBox, TListBox -------------------------------------------------------------------

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent), Component(this, "TComboBox", StateKind::ComboBox)
{
    setEditable(false);
    // activated comes only when the user picks an item, even the one already shown;
    // currentIndexChanged would also report changes made by code.
    connect(this, &QComboBox::activated, this, [this] { RunGuarded(OnChange); });
}

void TComboBox::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QVariant TComboBox::stateValue(const char* suffix) const
{
    return is(suffix, ".itemindex") ? QVariant(ItemIndex()) : Component::stateValue(suffix);
}

void TComboBox::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".itemindex"))
        SetItemIndex(v.toInt());
    else
        Component::applyStateValue(suffix, v);
}

// Needed because SetItemIndex, through which the index is restored, is silent; the numeric and
// text controls run OnChange from their setters. It runs even when the restored index was already
// selected.
void TComboBox::restoredFromStore()
{
    // The store runs the change handler itself after restoring the index.
    if (OnChange)
        OnChange();
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent), Component(this, "TListBox", StateKind::ListBox)
{
    // itemClicked comes from the mouse, so moving the selection with the arrow keys does not run
    // OnClick.
    connect(this, &QListWidget::itemClicked, this, [this] { RunGuarded(OnClick); });
}

int TListBox::ItemIndex() const
{
    if (const QListWidgetItem* current = currentItem(); current && current->isSelected())
        return currentRow();
    // The selected indexes come in no promised order, so the smallest row is searched for: with
    // rows 5 and 2 selected the result is 2.
    int first = -1;
    for (const QModelIndex& selected : selectionModel()->selectedIndexes())
        if (first < 0 || selected.row() < first)
            first = selected.row();
    return first;
}

void TListBox::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    // Qt keeps the selection apart from the current row, and ItemIndex goes by the selection, so
    // it is cleared as a step of its own.
    if (index < 0 || index >= count())
        clearSelection();
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

QVariant TListBox::stateValue(const char* suffix) const
{
    return is(suffix, ".itemindex") ? QVariant(ItemIndex()) : Component::stateValue(suffix);
}

void TListBox::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".itemindex"))
        SetItemIndex(v.toInt());
    else
        Component::applyStateValue(suffix, v);
}

// ---- TSpeedButton --------------------------------------------------------------------------

TSpeedButton::TSpeedButton(QWidget* parent)
    : QToolButton(parent), Component(this, "TSpeedButton", StateKind::SpeedButton)
{
    // Applies to ungrouped buttons too: Qt toggles the state on each click, and userClicked then
    // corrects it.
    setCheckable(true);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] { userClicked(); });
}

void TSpeedButton::SetFontColor(TColor color)
{
    SetWidgetColor(this, color, QPalette::ButtonText);
    SetWidgetColor(this, color, QPalette::WindowText);
    // The style paints the hovered or pressed face in the Button colour (light by default), which
    // a white caption vanished on.
    const QColor text = ColorToQColor(color);
    // White has lightness 1.0 and gets the dark face (64, 64, 64); black has 0 and gets the light
    // one (224, 224, 224).
    const QColor face = text.lightnessF() > 0.5 ? QColor(64, 64, 64) : QColor(224, 224, 224);
    // Copied after the two calls above so that it holds the caption's colours; an earlier copy
    // would undo them when set below.
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : { QPalette::Button, QPalette::Light, QPalette::Midlight })
        palette.setColor(role, role == QPalette::Button ? face : face.lighter(120));
    palette.setColor(QPalette::Mid, face.darker(120));
    palette.setColor(QPalette::Dark, face.darker(150));
    setPalette(palette);
}

// Ends in one of three ways. With GroupIndex 0 the button comes up again at once. In a group,
// clicking an up button leaves it down and releases the others; clicking the down button puts it
// back down, unless AllowAllUp lets it stay up.
void TSpeedButton::userClicked()
{
    // Qt has already toggled the checked state; work out the down state the rules give.
    const bool nowChecked = isChecked();
    {
        const QSignalBlocker block(this);
        if (GroupIndex == 0)
            setChecked(false);
        else if (!nowChecked && !AllowAllUp)
            setChecked(true); // the down button of a group stays down
    }
    // Asks the button again, as the block above may have changed the state that nowChecked
    // recorded.
    if (GroupIndex != 0 && isChecked())
        releaseGroupSiblings();
    // Comes last, so the handler sees the settled state of the whole group. It also runs when the
    // click changed nothing.
    RunGuarded(OnClick);
}

// The group reaches only as far as the direct children of one parent; the same GroupIndex under
// another parent is a separate group.
void TSpeedButton::releaseGroupSiblings()
{
    if (!parentWidget())
        return;
    for (TSpeedButton* other : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly)) {
        if (other != this && other->GroupIndex == GroupIndex && other->isChecked()) {
            // The blocker is on the sibling, as it is the sibling that would emit toggled.
            const QSignalBlocker block(other);
            other->setChecked(false);
        }
    }
}

// Setting a button up does not consult AllowAllUp, so code can leave a group with no button down.
// When several of a group are set down in turn, the last one stays down.
void TSpeedButton::SetDown(bool down)
{
    {
        const QSignalBlocker block(this);
        setChecked(down);
    }
    if (down && GroupIndex != 0)
        releaseGroupSiblings();
}

QVariant TSpeedButton::stateValue(const char* suffix) const
{
    return is(suffix, ".down") ? QVariant(Down()) : Component::stateValue(suffix);
}

void TSpeedButton::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".down"))
        SetDown(v.toBool());
    else
        Component::applyStateValue(suffix, v);
}

// ---- TFilenameEdit -------------------------------------------------------------------------

TFilenameEdit::TFilenameEdit(QWidget* parent)
    : QWidget(parent), Component(this, "TFilenameEdit", StateKind::FilenameEdit), m_edit(new QLineEdit(this)),
      m_browse(new QToolButton(this))
{
    m_edit->setValidator(new OneLineValidator(m_edit));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Browse"));
    m_browse->setAccessibleName(QStringLiteral("Browse"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch gives all spare width to the field; the button keeps its natural size.
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browse);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { RunGuarded(OnChange); });
    connect(m_browse, &QToolButton::clicked, this, [this] { browse(); });
}

QString TFilenameEdit::FileName() const
{
    return m_edit->text();
}

void TFilenameEdit::SetFileName(const QString& given)
{
    const QString fileName = OneLine(given); // setText skips the validator
    if (fileName == m_edit->text())
        return;
    {
        // Blocks the inner field, not this widget, as the field is what emits the text signals.
        const QSignalBlocker block(m_edit);
        m_edit->setText(fileName);
    }
    if (OnChange)
        OnChange();
}

void TFilenameEdit::browse()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), FileName(), ToQtFileFilter(Filter));
    if (chosen.isEmpty())
        return; // cancelled: nothing changes
    // SetFileName calls OnChange directly, so the whole call is guarded here because the user
    // started it. Choosing the file already in the field runs nothing.
    RunGuarded([&] { SetFileName(chosen); });
}

QVariant TFilenameEdit::stateValue(const char* suffix) const
{
    return is(suffix, ".filename") ? QVariant(FileName()) : Component::stateValue(suffix);
}

void TFilenameEdit::applyStateValue(const char* suffix, const QVariant& v)
{
    if (is(suffix, ".filename"))
        SetFileName(v.toString());
    else
        Component::applyStateValue(suffix, v);
}

// Splits at the bars into pairs of description and patterns: "Bitmap (*.bmp)|*.bmp|All (*.*)|*.*"
// becomes "Bitmap (*.bmp);;All (*.*)".
QString ToQtFileFilter(const QString& filter)
{
    // Without a bar the filter counts as Qt style already and passes through unchanged, an empty
    // one included.
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Stops before a part that has no partner: a bar at the end gives an empty last part, which is
    // left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by blanks: "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
        patterns.replace(u';', u' ');
        // Cuts the description at its first parenthesis so that the patterns are not listed twice.
        // Passing both texts in one arg call keeps a "%2" inside the description from being
        // replaced.
        result << QStringLiteral("%1 (%2)").arg(parts[i].section(u'(', 0, 0).trimmed(), patterns);
    }
    return result.join(QLatin1String(";;"));
}

// ---- TButton, TGroupBox, TNotebook ----------------------------------------------------------

TButton::TButton(QWidget* parent) : QPushButton(parent), Component(this, "TButton", StateKind::None)
{
    connect(this, &QPushButton::clicked, this, [this] { RunGuarded(OnClick); });
}

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent), Component(this, "TGroupBox", StateKind::None) {}

namespace {
// Holds the handler for one field and watches that field's key presses on behalf of OnEnterKey.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject* parent, Handler onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main key and Key_Enter the one on the number pad; Qt reports them
            // as different keys.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                RunGuarded(m_onEnter);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Handler m_onEnter;
};
} // namespace

void OnEnterKey(QWidget* field, Handler onEnter)
{
    // The field is the filter's parent and deletes it. Qt asks the filter installed last first,
    // and it consumes the key, so a second call for the same field takes over from the first
    // handler.
    field->installEventFilter(new EnterKeyFilter(field, std::move(onEnter)));
}

void TGroupBox::mouseReleaseEvent(QMouseEvent* event)
{
    QGroupBox::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        RunGuarded(OnClick);
}

TImage::TImage(QWidget* parent) : QLabel(parent), Component(this, "TImage", StateKind::None)
{
    setAlignment(Qt::AlignCenter);
}

void TImage::SetPicture(const QImage& picture)
{
    // The full-size picture is kept so that each resize scales from it and not from an already
    // scaled copy, which would lose detail every time.
    m_picture = picture;
    showScaled();
}

void TImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showScaled();
}

void TImage::showScaled()
{
    // Clearing also removes the pixmap of an earlier picture.
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        clear();
        return;
    }
    // With Proportional, a 200 by 100 picture in a 100 by 100 component becomes 100 by 50,
    // centred; without it, it is stretched to 100 by 100. Proportional is a plain field, so a
    // change shows only at the next SetPicture or resize.
    setPixmap(QPixmap::fromImage(m_picture.scaled(size(), Proportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation)));
}

TNotebook::TNotebook(QWidget* parent) : QStackedWidget(parent), Component(this, "TNotebook", StateKind::None) {}

QWidget* TNotebook::AddPage(const QString& name)
{
    auto* page = new QWidget(this);
    page->setObjectName(name);
    addWidget(page);
    // The names stand in the same order as the stack's pages, and one index serves both. A page
    // added by addWidget alone, or removed without its name, would break that match.
    m_pageNames << name;
    return page;
}

QString TNotebook::ActivePage() const
{
    const int index = currentIndex();
    // A notebook without pages has index -1 and gives the empty name; value() also gives it for an
    // index with no name.
    return index < 0 ? QString() : m_pageNames.value(index);
}

void TNotebook::SetActivePage(const QString& name)
{
    // The loop goes on after a match, so of pages whose names differ only in letter case the last
    // one ends up showing.
    for (int i = 0; i < m_pageNames.size(); ++i)
        if (m_pageNames[i].compare(name, Qt::CaseInsensitive) == 0)
            setCurrentIndex(i);
}

TStaticText::TStaticText(QWidget* parent) : QLabel(parent), Component(this, "TStaticText", StateKind::None) {}

TBevel::TBevel(QWidget* parent) : QFrame(parent), Component(this, "TBevel", StateKind::None)
{
    // Starts as a box; SetLine replaces this style as a whole.
    setFrameStyle(QFrame::Box | QFrame::Sunken);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent), Component(this, "TMemo", StateKind::None) {}
