#include "platform/net/TFisMail.h"

#include <QFileInfo>

#include "platform/money/Errors.h"

namespace {

void acrescentar(QStringList& lista, const QString& endereco)
{
    const QString limpo = endereco.trimmed();
    if (!limpo.isEmpty())
        lista.append(limpo);
}

} // namespace

TFisMail::TFisMail(QObject* parent) : QObject(parent)
{
}

TFisMail::~TFisMail() = default;

void TFisMail::addAddress(const QString& address)
{
    acrescentar(FTo, address);
}

void TFisMail::addCC(const QString& address)
{
    acrescentar(FCC, address);
}

void TFisMail::addBCC(const QString& address)
{
    acrescentar(FBCC, address);
}

void TFisMail::addReplyTo(const QString& address)
{
    acrescentar(FReplyTo, address);
}

void TFisMail::addAttachment(const QString& path, const QString& name)
{
    FAttachments.append({name.isEmpty() ? QFileInfo(path).fileName() : name, path, {}});
}

void TFisMail::addAttachment(const QString& name, const QByteArray& data)
{
    FAttachments.append({name, {}, data});
}

void TFisMail::Clear()
{
    FTo.clear();
    FCC.clear();
    FBCC.clear();
    FReplyTo.clear();
    FSubject.clear();
    FBody.clear();
    FAltBody.clear();
    FAttachments.clear();
}

void TFisMail::Enviar()
{
    // TODO(issue 32): the SMTP transport.
    throw InvalidOperationError(QStringLiteral("Envio de e-mail por SMTP ainda não disponível nesta versão."));
}
