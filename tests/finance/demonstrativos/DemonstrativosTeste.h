#pragma once

// The statements' tests: two companies, the administrator logged in, and a month of sales of
// every status (one on the month's last day), purchases with times of day, settled and open
// titles on chart entries with DRE lines. The month is July 2025 (the fixed clock's), and the
// charts' twelve months end one month after the clock's today.

#include <QDate>
#include <QPointer>

#include "finance/demonstrativos/TFrmDemonstrativos.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

class Demonstrativos : public CadastrosFinanceiros
{
protected:
    void SetUp() override;
    void TearDown() override;

    void inserirVenda(int numeroEmpresa, const QString& status, const QString& operacao, const QDate& emissao,
                      const QString& total, const QString& custo = QStringLiteral("0"), int plano = 0);
    // A purchase of company 1, posted (its stock and payables written) unless `lancada` is false.
    void inserirCompra(const QDateTime& data, const QString& total, int plano = 0, bool lancada = true);
    // The July fixture described above.
    void inserirMes();

    // Makes and shows the window (its first showing refreshes the analysis).
    TFrmDemonstrativos* abrirJanela();

    QPointer<TFrmDemonstrativos> demonstrativos;
};
