#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Verification of the signed-in account's JSON Web Token before developer
// mode is granted. Only RS256 signatures by the configured public key are
// accepted; "none" and shared-secret algorithms are refused, and so are
// expired or not-yet-valid tokens.
namespace DeveloperToken {

enum class Result {
    Eligible,
    NotSignedIn,      // bad format, bad signature, bad payload, out of its validity
    NotEligibleAccount // verified, but "sub" is not a staff address
};

// The verified payload, or an empty object when verification fails.
QJsonObject verifiedPayload(const QString &token, const QString &publicKeyPem, const QDateTime &now);

[[nodiscard]] Result check(const QString &token, const QString &publicKeyPem, const QString &staffDomain,
                           const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace DeveloperToken
