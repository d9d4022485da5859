#pragma once

// The values every new company starts with, one list for the first-company dialog and the
// company settings' "Cadastrar Empresa": a company ('JURIDICA'), negative stock allowed, Brazil,
// NFC-e QR code version 2 and the default chart-of-accounts entries.

#include <QList>
#include <QString>
#include <QVariant>

class EditBuffer;

struct TValorEmpresaNova
{
    QString Coluna;
    QVariant Valor;
};

class TCadEmpresaNova
{
public:
    [[nodiscard]] static const QList<TValorEmpresaNova>& Valores();
    // Sets the values on a CONFIG_EMPRESAS row being inserted.
    static void Aplicar(EditBuffer& ABuffer);
};
