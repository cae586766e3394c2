#pragma once
// The header pill of the memory manager's virtual memory: tint by pressure
// and expansion, "VM: Pool 64.00 GB + Swap 2.50 GB" or "VM ON", a drive or
// chip symbol. It shows the summary its host hands it and reads nothing
// itself. A click runs the host's action, or opens the memory manager.

#include "localization/PelkLanguage.h"
#include "suite/PelkVirtualMemorySummary.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PelkVirtualMemoryPillPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Hosts build it with the summary they read")
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
public:
    explicit PelkVirtualMemoryPillPresenter(QObject *parent = nullptr);

    void setSummary(const PelkVirtualMemorySummary &summary);
    void setLanguage(PelkLanguage language);
    // Replaces opening the memory manager.
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // How the memory manager is opened; the default launches it.
    void setLauncher(std::function<void()> launcher) { m_launcher = std::move(launcher); }

    static QColor tintFor(const PelkVirtualMemorySummary &summary);
    static QString titleFor(const PelkVirtualMemorySummary &summary, PelkLanguage language);
    static QString symbolFor(const PelkVirtualMemorySummary &summary);

    QColor tint() const;
    QColor fill() const;
    QColor border() const;
    QString title() const;
    QString symbol() const;
    QString tooltip() const;

    Q_INVOKABLE void activate();

Q_SIGNALS:
    void changed();

private:
    std::optional<PelkVirtualMemorySummary> m_summary;
    PelkLanguage m_language = PelkLanguage::en;
    std::function<void()> m_onTap;
    std::function<void()> m_launcher;
};
