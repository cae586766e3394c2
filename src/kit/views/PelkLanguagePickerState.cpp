/*
 * Holds the state behind a language menu: its rows, the checked row, its texts and what happens on
 * a choice. The display language and the follow-system flag are the two inputs to the rows, and a
 * change to either rebuilds them before its own signal goes out. A choice is stored through
 * PelkLanguage first and handed to the host last. Choosing a row does not itself change the
 * language the picker is shown in; that is setLanguage's task.
 */
#include "views/PelkLanguagePickerState.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "localization/PelkLanguageNotifier.h"
#include "localization/PelkLocalizationStore.h"

#include <QRegularExpression>

namespace {
bool storedFollowsSystem()
{
    return PelkLanguage::storedPreferenceCode().compare(QLatin1String(PelkLanguage::systemPreferenceCode),
                                                        Qt::CaseInsensitive)
           == 0;
}
} // namespace

// The rows are built before the signals are connected, so the first fill does not announce a new
// accessible name. That name joins the title and the checked row, hence the two relays. Passing
// this as context ends the notifier connection along with the picker.
PelkLanguagePickerState::PelkLanguagePickerState(QObject *parent)
    : QObject(parent), m_language(PelkLanguage::current()), m_following(storedFollowsSystem())
{
    rebuildRows();
    connect(this, &PelkLanguagePickerState::textsChanged, this, &PelkLanguagePickerState::accessibleNameChanged);
    connect(this, &PelkLanguagePickerState::checkedIndexChanged, this, &PelkLanguagePickerState::accessibleNameChanged);
    // The system row names the system's language, which a language change
    // elsewhere may have moved.
    connect(&PelkLanguageNotifier::shared(), &PelkLanguageNotifier::pelkLanguageDidChange, this,
            [this](PelkLanguage) { rebuildRows(); });
}

// A code that PelkLanguage does not know falls back to English.
void PelkLanguagePickerState::setLanguage(const QString &code)
{
    setLanguage(PelkLanguage::fromRaw(code).value_or(PelkLanguage::en));
}

void PelkLanguagePickerState::setLanguage(PelkLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    // Rebuilt before the signals, so a listener that reads the rows finds them in the new
    // language.
    rebuildRows();
    Q_EMIT languageChanged();
    Q_EMIT textsChanged();
}

void PelkLanguagePickerState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT textsChanged();
}

QString PelkLanguagePickerState::resolvedTitle() const
{
    return m_title.isEmpty() ? tooltip() : m_title;
}

QString PelkLanguagePickerState::accessibleName() const
{
    const int index = checkedIndex();
    // With no valid checked row the title stands alone, without the colon.
    if (index < 0 || index >= m_rows.rows().size())
        return resolvedTitle();
    // The marks that keep a name's direction on screen are not read out.
    QString chosen = m_rows.rows().at(index).text;
    chosen.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    return resolvedTitle() + QStringLiteral(": ") + chosen;
}

QString PelkLanguagePickerState::tooltip() const
{
    return pelkText(QStringLiteral("Language"), QStringLiteral("Dil"), m_language);
}

// Reads the stored preference again. The notifier connection rebuilds the rows but leaves the flag
// alone, so a preference changed elsewhere reaches the flag through this call.
void PelkLanguagePickerState::syncFromDefaults()
{
    setFollowing(storedFollowsSystem());
}

void PelkLanguagePickerState::choose(int row)
{
    const QList<PelkLanguageRow> &rows = m_rows.rows();
    if (row < 0 || row >= rows.size())
        return;
    if (rows.at(row).isSystem())
        chooseSystem();
    else
        chooseLanguage(*rows.at(row).language);
}

void PelkLanguagePickerState::chooseSystem()
{
    setFollowing(true);
    // The host's reaction (often setCurrent) must not overwrite "system".
    PelkLanguage::applyFollowSystem([this] { hand(PelkLanguage::systemResolved()); });
}

// The host is told last, when the preference is stored and the rows already show the choice.
void PelkLanguagePickerState::chooseLanguage(PelkLanguage language)
{
    PelkLanguage::setCurrent(language);
    setFollowing(false);
    hand(language);
}

// The callback, if one is set, runs before the signal.
void PelkLanguagePickerState::hand(PelkLanguage language)
{
    if (m_onSelect)
        m_onSelect(language);
    Q_EMIT selected(language.rawValue());
}

void PelkLanguagePickerState::setFollowing(bool following)
{
    if (following == m_following)
        return;
    // Set before the rebuild, which reads it.
    m_following = following;
    rebuildRows();
    Q_EMIT isFollowingSystemChanged();
}

void PelkLanguagePickerState::rebuildRows()
{
    // An empty list counts as -1, so the first build signals only if it ends with a row checked.
    const int before = m_rows.rows().isEmpty() ? -1 : checkedIndex();
    m_rows.setRows(PelkLanguageRows::build(m_language, m_following));
    if (checkedIndex() != before)
        Q_EMIT checkedIndexChanged();
}

QColor PelkLanguagePickerState::menuFill()
{
    QColor fill = PelkProductPalette(PelkProductPalette::deepCobalt).groundStops().middle;
    fill.setAlphaF(0.98f);
    return fill;
}

QColor PelkLanguagePickerState::highlightFill()
{
    return PelkGlassTokens::surface3();
}
