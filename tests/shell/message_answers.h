#pragma once
// Answers the message boxes that a handler shows while it runs: each box's text is recorded and
// the next answer of the script is pressed.
#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Buttons to press by their texts.
struct PressTexts {
    QStringList texts;
};

class MessageAnswers {
public:
    // Presses the script's buttons in turn; OK (or, without one, the box is rejected) once the
    // script is used up.
    explicit MessageAnswers(QList<QMessageBox::StandardButton> script = {}) : m_script(std::move(script)) { start(); }
    // Presses, by its text, a button of each box in turn; a box beyond those is rejected, so that
    // a question too many fails a test rather than hangs it.
    explicit MessageAnswers(PressTexts presses) : m_texts(std::move(presses.texts)), m_byText(true) { start(); }

    QStringList texts;

private:
    void start()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }

    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == m_answered)
            return;
        m_answered = box;
        texts << box->text();
        if (m_byText) {
            if (m_texts.isEmpty()) {
                box->reject();
                return;
            }
            const QString press = m_texts.takeFirst();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == press)
                    button->click();
            return;
        }
        const QMessageBox::StandardButton press = m_script.isEmpty() ? QMessageBox::Ok : m_script.takeFirst();
        if (QAbstractButton* button = box->button(press))
            button->click();
        else
            box->reject();
    }

    QList<QMessageBox::StandardButton> m_script;
    QStringList m_texts;
    bool m_byText = false;
    QPointer<QMessageBox> m_answered;
    QTimer m_timer;
};
