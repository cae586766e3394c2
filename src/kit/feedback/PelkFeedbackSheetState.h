/*
 * Gives a QML form its state as properties: the view writes the kind, email, name, subject and
 * message, and calls the invokable methods for attachments, sending and closing. Every other
 * property is read-only to the view. Those that can change are read again when their signal fires,
 * and some share one, such as errorMessage and showsError. An optional member backs such a pair:
 * one property says whether a value is there, the other gives its text or an empty string.
 * Settings arrive once in Configuration, and the properties taken from it are CONSTANT, so a later
 * change to m_config would not reach bound views.
 */
#pragma once
// The in-app feedback composer: what the user has entered, the attachments,
// the send state and the receipt, plus every text the view shows, resolved in
// the composer's language. One per presented composer; the view only binds.

#include "PelkFeedbackAttachmentModel.h"
#include "PelkFeedbackKindChipModel.h"
#include "PelkFeedbackSheetSeams.h"
#include "cloud/PelkFeedbackReceipt.h"
#include "cloud/PelkFeedbackService.h"
#include "design/PelkProductPalette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PelkFeedbackSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application that presents the composer")

    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString kind READ kindId WRITE selectKind NOTIFY kindChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY senderNameChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(PelkFeedbackAttachmentModel *screenshots READ attachmentModel CONSTANT)
    Q_PROPERTY(PelkFeedbackKindChipModel *kinds READ kindChips CONSTANT)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool showsError READ showsError NOTIFY errorMessageChanged)
    Q_PROPERTY(QString statusHint READ hintText NOTIFY statusHintChanged)
    Q_PROPERTY(bool showsStatusHint READ showsStatusHint NOTIFY statusHintChanged)
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY receiptChanged)
    Q_PROPERTY(QString receiptMessage READ receiptMessage NOTIFY receiptChanged)
    Q_PROPERTY(QString referenceLine READ referenceLine NOTIFY receiptChanged)
    Q_PROPERTY(QString attachmentsLine READ attachmentsLine NOTIFY receiptChanged)
    Q_PROPERTY(bool showsAttachmentsLine READ showsAttachmentsLine NOTIFY receiptChanged)
    Q_PROPERTY(QString sendButtonText READ sendButtonText NOTIFY isSubmittingChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)
    Q_PROPERTY(bool canClose READ canClose CONSTANT)
    Q_PROPERTY(bool showsStrip READ showsStrip NOTIFY stripChanged)
    Q_PROPERTY(QString productPalette READ productPalette CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    Q_PROPERTY(QColor errorFill READ errorFill CONSTANT)
    Q_PROPERTY(QColor accentTextColor READ accentTextColor CONSTANT)
    // The header's brand mark: the emblem of the application the note is
    // about, or the running application's when its name is no suite member.
    Q_PROPERTY(int brandMarkStyle READ brandMarkStyle CONSTANT)
    Q_PROPERTY(QString brandMarkApp READ brandMarkApp CONSTANT)

public:
    // Handed over once at construction and then kept as m_config. No setter is declared for it,
    // which is what allows the name, colours and text direction to be CONSTANT properties.
    struct Configuration {
        QString appName;
        PelkAppVersion version;
        PelkProductPalette palette = PelkProductPalette::deepCobalt;
        PelkLanguage language = PelkLanguage::en;
        // Optional, so that no URL given stays distinct from an empty one; baseURL() passes that
        // difference on.
        std::optional<QString> baseURL;
        std::function<void()> onClose;     // empty: no close button, no "Done"
        PelkFeedbackSheetSeams seams;      // empty members take the desktop ones
    };

    explicit PelkFeedbackSheetState(Configuration configuration, QObject *parent = nullptr);
    ~PelkFeedbackSheetState() override;

    QString appName() const { return m_config.appName; }
    const PelkAppVersion &version() const { return m_config.version; }
    PelkLanguage language() const { return m_config.language; }
    const std::optional<QString> &baseURL() const { return m_config.baseURL; }

    PelkFeedbackKind kind() const { return m_kind; }
    // The raw value is how QML sees the kind: it reads this and writes ids back through
    // selectKind, while C++ callers use the typed kind() and setKind().
    QString kindId() const { return m_kind.rawValue(); }
    void setKind(PelkFeedbackKind kind);
    // Unknown ids change nothing.
    void selectKind(const QString &kindId);

    QString email() const { return m_email; }
    void setEmail(const QString &text);
    QString senderName() const { return m_senderName; }
    void setSenderName(const QString &text);
    QString subject() const { return m_subject; }
    void setSubject(const QString &text);
    QString message() const { return m_message; }
    void setMessage(const QString &text);

    // Read from the attachment model, which holds the only list; keeping a second copy here would
    // mean keeping the two in step.
    const QList<PelkFeedbackScreenshot> &screenshots() const { return m_attachments->screenshots(); }
    PelkFeedbackAttachmentModel *attachmentModel() const { return m_attachments; }
    PelkFeedbackKindChipModel *kindChips() const { return m_kindChips; }

    bool isSubmitting() const { return m_isSubmitting; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Gives QML an empty string when there is no error. That would look the same as an error with
    // empty text, so showsError() tests the optional itself.
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    bool showsError() const { return m_errorMessage.has_value(); }
    const std::optional<QString> &statusHint() const { return m_statusHint; }
    QString hintText() const { return m_statusHint.value_or(QString()); }
    bool showsStatusHint() const { return m_statusHint.has_value(); }
    const std::optional<PelkFeedbackReceipt> &receipt() const { return m_receipt; }
    bool hasReceipt() const { return m_receipt.has_value(); }
    // Computed on each read, so stripChanged must be emitted whenever the list turns empty or
    // stops being empty. Going from 0 to 1 screenshots flips it to true; going from 1 to 2 leaves
    // it as it was.
    bool showsStrip() const { return !screenshots().isEmpty(); }

    // Texts of the view, in the composer's language.
    QString receiptMessage() const;
    QString referenceLine() const;
    QString attachmentsLine() const;
    bool showsAttachmentsLine() const;
    // Notified by isSubmittingChanged alone, so the text may vary only with the send state;
    // anything else that changed it would leave a stale label.
    QString sendButtonText() const;
    QString versionLine() const;
    QString subtitle() const;
    QVariantMap texts() const { return m_texts; }
    bool rightToLeft() const { return m_config.language.isRTL(); }
    bool canClose() const { return bool(m_config.onClose); }
    QString productPalette() const { return m_config.palette.rawValue(); }
    QColor accentColor() const { return m_config.palette.accentColor(); }
    // The error banner's fill: the danger colour at 22 %.
    static QColor errorFill();
    // Text on an accent fill: white on the deep accents, near-black on the
    // light ones, where white would be hard to read.
    QColor accentTextColor() const { return textColorOn(accentColor()); }
    // Depends on the fill alone, so it can be asked about colours other than the accent.
    static QColor textColorOn(const QColor &fill);
    int brandMarkStyle() const;
    QString brandMarkApp() const;

    Q_INVOKABLE void pasteFromClipboard();
    Q_INVOKABLE void pickScreenshotsFromDisk();
    // Attaches image files as the disk picker does (the picker's second half).
    void addFiles(const QStringList &paths);
    // Takes an id because a row number shifts as others go: once row 0 is removed, the former row
    // 2 is row 1, while its id is unchanged.
    Q_INVOKABLE void removeScreenshot(const QString &id);
    Q_INVOKABLE void openInBrowser();
    Q_INVOKABLE void submitFeedback();
    Q_INVOKABLE void sendAnother();
    Q_INVOKABLE void close();

    // The content type an attachment is sent under, from its file extension.
    static QString mimeTypeForFileName(const QString &fileName);

Q_SIGNALS:
    void kindChanged();
    void emailChanged();
    void senderNameChanged();
    void subjectChanged();
    void messageChanged();
    void isSubmittingChanged();
    void errorMessageChanged();
    void statusHintChanged();
    // Five properties are read again on this signal: hasReceipt and the four receipt texts and
    // flags. Clearing the receipt needs it as much as setting one does.
    void receiptChanged();
    void stripChanged();

private:
    // std::nullopt means no error; an empty string would still make showsError() true. Assigning
    // m_errorMessage without emitting errorMessageChanged would leave the view on the old text.
    void setErrorMessage(const std::optional<QString> &text);
    void setStatusHint(const std::optional<QString> &text);
    void setSubmitting(bool submitting);
    void setReceipt(const std::optional<PelkFeedbackReceipt> &receipt);
    void finishSubmission(const PelkFeedbackResult &result);
    QString text(const char16_t *en, const char16_t *tr) const;

    // Declared first, so it is built before the other members and their initialisers may read it.
    Configuration m_config;
    PelkFeedbackKind m_kind = PelkFeedbackKind::feature;
    QString m_email;
    QString m_senderName;
    QString m_subject;
    QString m_message;
    // Both models back CONSTANT properties, so each pointer must stay the same for this object's
    // life while the model's contents change. Neither has a default value: the constructor must
    // set them before screenshots() or showsStrip() is called, as those dereference m_attachments.
    PelkFeedbackAttachmentModel *m_attachments;
    PelkFeedbackKindChipModel *m_kindChips;
    bool m_isSubmitting = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusHint;
    std::optional<PelkFeedbackReceipt> m_receipt;
    // Exposed as a CONSTANT property, so it must be filled before the view binds; later entries
    // would not be noticed.
    QVariantMap m_texts;
};
