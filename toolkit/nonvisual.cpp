#include "toolkit/nonvisual.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { RunGuarded(OnTimer); });
    restart();
}

void TTimer::SetInterval(int milliseconds)
{
    m_interval = milliseconds;
    restart();
}

void TTimer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void TTimer::restart()
{
    m_timer.stop();
    // QTimer treats an interval of 0 as firing on every pass of the event loop, so only positive
    // intervals start it.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

TMenuItem::TMenuItem(const QString& name, const QString& caption, QObject* parent)
    : QAction(caption, parent), Name(name)
{
    setObjectName(name);
    connect(this, &QAction::triggered, this, [this] { RunGuarded(OnClick); });
}

void TMenuItem::SetDefault(bool isDefault)
{
    QFont f = font();
    f.setBold(isDefault);
    setFont(f);
}

QMenu* TMenuItem::SubMenu()
{
    if (!m_subMenu) {
        m_subMenu = new QMenu();
        setMenu(m_subMenu);
    }
    return m_subMenu;
}

TPopupMenu::TPopupMenu(const QString& name, QWidget* parent) : QMenu(parent), Name(name)
{
    setObjectName(name);
    connect(this, &QMenu::aboutToShow, this, [this] {
        m_openedAt = QCursor::pos();
        RunGuarded(OnPopup);
    });
    // While the menu was open the pointer moved over the menu only: the widget below it still
    // lights what was under the pointer when the menu opened (the main-menu square stayed red).
    // Once the menu is gone, that widget hears where the pointer is now, as a move would say
    // (when it did not move, nothing it shows is out of date).
    connect(this, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            const QPoint at = QCursor::pos();
            if (at == m_openedAt)
                return;
            QWidget* under = QApplication::widgetAt(at);
            if (!under || qobject_cast<QMenu*>(under))
                return; // another menu is still open, or the pointer is over no window of ours
            QMouseEvent move(QEvent::MouseMove, QPointF(under->mapFromGlobal(at)), QPointF(at), Qt::NoButton,
                             QApplication::mouseButtons(), QApplication::keyboardModifiers());
            QApplication::sendEvent(under, &move);
        });
    });
}

TMenuItem* TPopupMenu::AddItem(const QString& name, const QString& caption, Handler onClick)
{
    // A separator gets no TMenuItem and is not in m_items, so those indexes can differ from the
    // menu's action positions.
    if (caption == QLatin1String("-")) {
        addSeparator();
        return nullptr;
    }
    auto* item = new TMenuItem(name, caption, this);
    item->OnClick = std::move(onClick);
    addAction(item);
    m_items.append(item);
    return item;
}

TMenuItem* TPopupMenu::FindItem(const QString& name) const
{
    // Direct entries are tried first, in the order added, so they win over deeper ones of the same
    // name.
    for (TMenuItem* item : m_items)
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    for (QAction* action : findChildren<QAction*>())
        if (auto* item = dynamic_cast<TMenuItem*>(action); item && item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

void TPopupMenu::Popup(QPoint screenPoint)
{
    popup(screenPoint);
}
