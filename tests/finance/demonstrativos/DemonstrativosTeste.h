#pragma once

// The statements' tests: two companies, the administrator logged in, and a month of sales of
// every status (one on the month's last day), purchases with times of day, settled and open
// titles on chart entries with DRE lines. The month is July 2025 (the fixed clock's); the charts
// read the database's own date, so their rows are dated from it.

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
    void inserirCompra(const QDateTime& data, const QString& total, int plano = 0);
    // The July fixture described above.
    void inserirMes();
    // The database's CURRENT_DATE.
    [[nodiscard]] QDate hojeDoBanco();

    // Makes and shows the window (its first showing refreshes the analysis).
    TFrmDemonstrativos* abrirJanela();

    QPointer<TFrmDemonstrativos> demonstrativos;
};
