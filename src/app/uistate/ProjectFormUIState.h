/*
 * Keeps what is typed and picked in the form as plain values for QML to bind to. Every setter goes
 * through one private helper that compares, stores and then emits, so a property's signal means
 * its value really changed. Nothing is parsed or checked here except the colour, which is cut to
 * 24 bits; the texts stay exactly as entered.
 */
#pragma once
// The new-project form of the projects tab. Created with the tab and gone
// with it, so coming back to the tab starts from these initial values.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProjectFormUIState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // No control edits it; it reaches the project trimmed.
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(QString bundleNeedle READ bundleNeedle WRITE setBundleNeedle NOTIFY bundleNeedleChanged)
    Q_PROPERTY(QString titleNeedle READ titleNeedle WRITE setTitleNeedle NOTIFY titleNeedleChanged)
    Q_PROPERTY(QString hourlyRateText READ hourlyRateText WRITE setHourlyRateText NOTIFY hourlyRateTextChanged)
    Q_PROPERTY(bool isBillable READ isBillable WRITE setBillable NOTIFY isBillableChanged)
    // A focus category's text form ("deepWork", "design", …).
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    // 0xRRGGBB.
    Q_PROPERTY(int colorHex READ colorHex WRITE setColorHex NOTIFY colorHexChanged)

public:
    explicit ProjectFormUIState(QObject *parent = nullptr) : QObject(parent) {}

    QString name() const { return m_name; }
    void setName(const QString &v) { set(m_name, v, &ProjectFormUIState::nameChanged); }
    QString summary() const { return m_summary; }
    void setSummary(const QString &v) { set(m_summary, v, &ProjectFormUIState::summaryChanged); }
    QString bundleNeedle() const { return m_bundleNeedle; }
    void setBundleNeedle(const QString &v) { set(m_bundleNeedle, v, &ProjectFormUIState::bundleNeedleChanged); }
    QString titleNeedle() const { return m_titleNeedle; }
    void setTitleNeedle(const QString &v) { set(m_titleNeedle, v, &ProjectFormUIState::titleNeedleChanged); }
    QString hourlyRateText() const { return m_hourlyRateText; }
    void setHourlyRateText(const QString &v) { set(m_hourlyRateText, v, &ProjectFormUIState::hourlyRateTextChanged); }
    bool isBillable() const { return m_isBillable; }
    void setBillable(bool v) { set(m_isBillable, v, &ProjectFormUIState::isBillableChanged); }
    QString category() const { return m_category; }
    void setCategory(const QString &v) { set(m_category, v, &ProjectFormUIState::categoryChanged); }
    int colorHex() const { return m_colorHex; }
    // The mask comes before the comparison, so a colour with an alpha byte counts as the same
    // colour: 0xFF5CC4FF becomes 0x5CC4FF, which on a fresh form equals the initial value and
    // emits nothing.
    void setColorHex(int v) { set(m_colorHex, v & 0xFFFFFF, &ProjectFormUIState::colorHexChanged); }

Q_SIGNALS:
    void nameChanged();
    void summaryChanged();
    void bundleNeedleChanged();
    void titleNeedleChanged();
    void hourlyRateTextChanged();
    void isBillableChanged();
    void categoryChanged();
    void colorHexChanged();

private:
    // Both parameters deduce the same T, so a setter must pass its field's exact type. A null and
    // an empty QString compare equal, so swapping one for the other is no change.
    template <typename T>
    void set(T &field, const T &value, void (ProjectFormUIState::*changed)())
    {
        if (field == value)
            return;
        // Stored before the signal, as bindings read the getter again while it is being emitted.
        field = value;
        Q_EMIT(this->*changed)();
    }

    QString m_name;
    QString m_summary;
    QString m_bundleNeedle;
    QString m_titleNeedle;
    // Text rather than a number, so a half-typed or emptied rate can stay in the field.
    QString m_hourlyRateText = QStringLiteral("90");
    bool m_isBillable = true;
    QString m_category = QStringLiteral("deepWork");
    int m_colorHex = 0x5CC4FF;
};
