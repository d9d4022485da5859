#pragma once

// The values every new company starts with, one list for the first-company dialog and the
// company settings' "Cadastrar Empresa": a company ('JURIDICA'), negative stock allowed, Brazil,
// NFC-e QR code version 2 and the default chart-of-accounts entries (the card fee's entry 336
// only where it is "TARIFAS DE CARTÃO").

#include <QList>
#include <QString>
#include <QVariant>

class Connection;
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
    static void Aplicar(Connection& AConexao, EditBuffer& ABuffer);
    // The default entry for the card company's fee: 336 where that entry is "TARIFAS DE CARTÃO",
    // else none (a chart that used the code for something else keeps it out of the fee).
    [[nodiscard]] static QVariant ContaTarifaCartao(Connection& AConexao);
};
