/*
 * Turns random bytes and SHA-256 digests into unpadded base64url text, where 32 bytes give 43
 * characters, so the results go into an address without escaping.
 */
#include "KTPkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
}

QString KTPkce::randomText(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    // The buffer starts uninitialized, so this loop must fill each byte.
    for (char &byte : random)
        byte = char(QRandomGenerator::system()->bounded(256));
    return base64Url(random);
}

QString KTPkce::challenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}
