#pragma once

// The NFC-e a company issued off-line (contingency) and has not yet sent to the tax authority,
// which expects each within 24 hours of its issue. Nothing sends them by itself, so the program
// reminds of every one of them, whatever its age, at start-up and when the point of sale opens
// (where the register is opened); the counter's list sends them all at once.

#include <QList>
#include <QString>

#include "platform/money/TDateTime.h"

class Connection;

struct TNFCeOffline
{
    int CODIGO = 0;
    int NUMERO_NOTAFISCAL = 0;
    QString SERIE;
    TDateTime EMISSAO;
};

class TLembreteNFCeOffline
{
public:
    // The active company's off-line NFC-e not yet sent, as the sale's situation says (an NFC-e
    // off-line, to be sent: VIEW_VENDAS_SITUACAO), never by a raw column an older version may
    // have left on a row in another situation; oldest first. The statement is the data module's QryNFCe_OFF.
    [[nodiscard]] static QList<TNFCeOffline> Pendentes(Connection& AConexao, int AEmpresa);
    // The reminder's text: the three lines of the warning, then one line per document
    // ("Nº 000123 - série 1 - emitida em 01/02/2025").
    [[nodiscard]] static QString Texto(const QList<TNFCeOffline>& APendentes);
    // Shows the reminder (title "NFC-e OFFline") when the company has any; returns how many.
    // A failure to read them is told as "Erro ao verificar NFC-e OFFline" and gives 0.
    static int Lembrar(Connection& AConexao, int AEmpresa);

    static const QString Sql;
};
