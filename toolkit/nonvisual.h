#pragma once
// Components without a place in form-state files: timers and popup menus.
//   TTimer      OnTimer every Interval milliseconds while Enabled; an interval of 0 stops it.
//               Setting Interval or Enabled restarts the count. Errors of OnTimer go to the
//               application's error handler (RunGuarded).
//   TPopupMenu  named entries in order; an entry's OnClick runs guarded when the user picks it.
#include "toolkit/form.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QTimer>

class TTimer : public QObject {
public:
    explicit TTimer(QObject* parent = nullptr);
    QString Name;
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    Handler OnTimer;

private:
    void restart();
    QTimer m_timer;
    int m_interval = 1000;
    bool m_enabled = true;
};

class TMenuItem : public QAction {
public:
    TMenuItem(const QString& name, const QString& caption, QObject* parent);
    QString Name;
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    // The default entry is shown in bold.
    void SetDefault(bool isDefault);
    // A sub-menu of this entry, made on first use.
    QMenu* SubMenu();
    Handler OnClick;

private:
    QMenu* m_subMenu = nullptr;
};

class TPopupMenu : public QMenu {
public:
    explicit TPopupMenu(const QString& name, QWidget* parent = nullptr);
    QString Name;
    // Appends an entry; "-" as caption appends a separator and returns null.
    TMenuItem* AddItem(const QString& name, const QString& caption, Handler onClick = {});
    // The entry of that name (ignoring letter case), searched in sub-menus too, or null.
    TMenuItem* FindItem(const QString& name) const;
    const QList<TMenuItem*>& Items() const { return m_items; }
    // Shows the menu at a screen point; returns at once (the user's pick runs the entry's OnClick).
    // When it closes with the pointer moved, the widget under the pointer gets a move to where
    // the pointer is then.
    void Popup(QPoint screenPoint);
    // Runs before the menu shows, to enable or disable entries.
    Handler OnPopup;

private:
    QList<TMenuItem*> m_items;
    QPoint m_openedAt; // where the pointer was when the menu opened
};
