// The please-wait overlay: a dark green panel with a white message and an optional progress
// bar, drawn in the middle of its owner window while a job, a copy or a download runs.
#pragma once

#include "utilities.h"

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QSplashScreen>
#include <QString>

#include <optional>

namespace kyt {

class Splash : public QObject, public EventMixin {
    Q_OBJECT
public:
    KYT_LOGGER("Kyt.gui.splash.Splash")

    static constexpr int PANEL_WIDTH = 380;
    static constexpr int PANEL_HEIGHT = 100;

    explicit Splash(QWidget* owner, const QString& message = QString());
    ~Splash() override;

    // With a value: show bar and percentage at that value; without: hide and reset the bar.
    // A hidden overlay is shown.
    void setProgress(std::optional<double> value = std::nullopt);
    // As setProgress, with the value added to the current progress; processes pending
    // events afterwards so that windows repaint during long synchronous work.
    void incProgress(std::optional<double> value = std::nullopt);
    // Moves the panel into another owner window.
    void setParent(QWidget* owner);
    // Hides the overlay; the progress value stays. The flag is ignored (processingEnded's argument).
    void close(bool flag = false);
    void show_(const QString& message = QString());

    double progress() const { return m_progress; }
    // Values above 100 start again at 0, values below 0 become 0.
    void set_progress(double value);
    QString message() const { return m_message; }
    void set_message(const QString& message) { m_message = message; }
    bool isHidden() const { return m_hidden; }
    QWidget* owner() const { return m_owner; }
    QSplashScreen* panel() const { return m_panel; }
    QProgressBar* progressBar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void retranslateUi() override {}

private:
    void updateBar();

    QPointer<QWidget> m_owner;
    QPointer<QSplashScreen> m_panel;
    // The panel for the event filter's identity check, which also runs while the panel is
    // being destroyed (no longer a QSplashScreen then); never dereferenced.
    const QObject* m_panelObject = nullptr;
    QPointer<QProgressBar> m_bar;
    QString m_message;
    double m_progress = 0.0;
    bool m_hidden = true;
};

} // namespace kyt
