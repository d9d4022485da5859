#pragma once

// The rules of the receivables-report dialog: the period from today − 90 to today + 90 days
// (the clock), the "Ordem:" and "Restrições de Crédito:" choices, the six filters with their
// "all" boxes, the report kind, and printing: the print right, then the statement (kind 0) or
// the open titles (kind 1) with every filter. The window (TFrmRelCtaReceber) wires its widgets
// to the fields.

#include <QDate>
#include <QString>

#include "finance/receber/relatorios/TRelatoriosReceber.h"

class TFrmRelCtaReceberLogica
{
public:
    // The defaults: the period around today, order by due date, no restriction, every "all"
    // box checked, the statement.
    TFrmRelCtaReceberLogica();

    // The filters as read when printing (codes trimmed).
    [[nodiscard]] TFiltrosRelReceber Filtros() const;
    // Told "Você não tem permissão para imprimir." without the right; otherwise the report of
    // the kind chosen. True when a report was shown.
    bool Imprimir(bool APodeImprimir);

    QDate dtDataIni;
    QDate dtDataFim;
    QString strCliente;
    QString strVendedor;
    QString strContaCaixa;
    QString strCarteira;
    QString strContaCorrente;
    QString strFormaPagamento;
    bool boolChkClientes = true;
    bool boolChkRepres = true;
    bool boolChkContaCaixa = true;
    bool boolChkCarteira = true;
    bool boolChkContaBancaria = true;
    bool boolChkFormaPagto = true;
    // "Ordem:" 0 Vencimento, 1 Emissão, 2 Pagamento.
    int intAgruparIndex = 0;
    // "Restrições de Crédito:" 0 Todos, 1 Bloqueados, 2 Não Bloqueado.
    int RestricaoIndex = 0;
    // "&Tipo de Relatório": 0 statement, 1 open titles.
    int TipoRelatorio = 0;
};
