#pragma once
// The state behind the language picker and the language menu button: whether
// the stored preference follows the system, the rows with their check mark,
// the texts, and the two choices (follow the system, or one language).
// The host shows `language` and learns each choice through `selected` (and
// the C++ callback); what else it changes is its own concern.

#include "views/PelkLanguageRowModel.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PelkLanguagePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The language the host shows (a code); it places the check mark and
    // is the language of the control's own texts. Unknown codes mean English.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // Empty: "Language" in the control's language.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY textsChanged)
    Q_PROPERTY(QString resolvedTitle READ resolvedTitle NOTIFY textsChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY textsChanged)
    // What a screen reader says of the picker: its title and the language
    // chosen ("Language: Türkçe").
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY accessibleNameChanged)
    Q_PROPERTY(QString shortCode READ shortCode NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(bool isFollowingSystem READ isFollowingSystem NOTIFY isFollowingSystemChanged)
    Q_PROPERTY(PelkLanguageRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(int checkedIndex READ checkedIndex NOTIFY checkedIndexChanged)
    // Rows a chooser shows before it scrolls.
    Q_PROPERTY(int visibleRowLimit READ visibleRowLimit CONSTANT)
    // The opaque face of the list that drops down over the window.
    Q_PROPERTY(QColor menuFill READ menuFill CONSTANT)
    Q_PROPERTY(QColor highlightFill READ highlightFill CONSTANT)
public:
    explicit PelkLanguagePickerState(QObject *parent = nullptr);

    QString language() const { return m_language.rawValue(); }
    void setLanguage(const QString &code);
    void setLanguage(PelkLanguage language);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString resolvedTitle() const;
    QString tooltip() const;
    QString accessibleName() const;
    QString shortCode() const { return m_language.shortCode(); }
    bool rightToLeft() const { return PelkLanguageRows::layoutDirection(m_language) == Qt::RightToLeft; }
    bool isFollowingSystem() const { return m_following; }
    PelkLanguageRowModel *rows() { return &m_rows; }
    int checkedIndex() const { return PelkLanguageRows::checkedIndex(m_rows.rows()); }
    static int visibleRowLimit() { return 14; }
    static QColor menuFill();
    static QColor highlightFill();

    // Reads the stored preference again; announces only a change.
    Q_INVOKABLE void syncFromDefaults();
    // Row 0 follows the system; any other row fixes its language.
    Q_INVOKABLE void choose(int row);
    void chooseSystem();
    void chooseLanguage(PelkLanguage language);

    void setOnSelect(std::function<void(PelkLanguage)> onSelect) { m_onSelect = std::move(onSelect); }

Q_SIGNALS:
    void languageChanged();
    void textsChanged();
    void isFollowingSystemChanged();
    void checkedIndexChanged();
    void accessibleNameChanged();
    void selected(const QString &code);

private:
    void setFollowing(bool following);
    void rebuildRows();
    void hand(PelkLanguage language);

    PelkLanguage m_language = PelkLanguage::en;
    QString m_title;
    bool m_following = false;
    PelkLanguageRowModel m_rows;
    std::function<void(PelkLanguage)> m_onSelect;
};
