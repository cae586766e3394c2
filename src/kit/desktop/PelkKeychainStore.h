#pragma once
// Short secrets of a suite application in the user's keyring (the Secret
// Service, or KWallet on KDE), addressed by service and account. There is no
// fallback to a plain file: without a keyring, saving fails.
//
// Each call waits for the keyring, running a local event loop; it needs a
// QCoreApplication.

#include <QString>

#include <optional>
#include <stdexcept>

class PelkKeychainError : public std::runtime_error {
public:
    explicit PelkKeychainError(int status);
    // A refusal with its own reason, never naming the secret.
    PelkKeychainError(int status, const std::string &reason);
    // The keyring's error code (QKeychain::Error), never 0.
    int status() const { return m_status; }

private:
    int m_status;
};

namespace PelkKeychainStore {

// Replaces any earlier item of the pair; throws PelkKeychainError when the
// keyring refuses, and then the earlier item, if any, is still there. A
// secret that is not valid Unicode (a lone surrogate) would come back
// changed: it is refused the same way, and nothing is stored.
void save(const QString &secret, const QString &service, const QString &account);
// Nothing when there is no item, no keyring, or the stored bytes are not UTF-8.
std::optional<QString> load(const QString &service, const QString &account);
// Removes the pair's item; a missing item is no error. Throws
// PelkKeychainError when the keyring refuses (locked, or not there), and
// then the item, if any, may still be stored.
void deleteItem(const QString &service, const QString &account);

} // namespace PelkKeychainStore
