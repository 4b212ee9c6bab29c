#pragma once
// Answers the message boxes that a handler shows while it runs: each box's text is recorded and
// the next button of the script is pressed (OK, or the box's default, when the script is empty).
#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class MessageAnswers {
public:
    explicit MessageAnswers(QList<QMessageBox::StandardButton> script = {}) : m_script(std::move(script))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }

    QStringList texts;

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_answered)
            return;
        m_answered = box;
        texts << box->text();
        const QMessageBox::StandardButton press = m_script.isEmpty() ? QMessageBox::Ok : m_script.takeFirst();
        if (QAbstractButton* button = box->button(press))
            button->click();
        else
            box->reject();
    }

    QList<QMessageBox::StandardButton> m_script;
    QPointer<QMessageBox> m_answered;
    QTimer m_timer;
};
