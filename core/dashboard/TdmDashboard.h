#pragma once

// The dashboard's data module: the queries behind the figures and charts of the first tab. The
// main window creates it with the other data modules and frees it with itself. Every query is
// fixed SQL of the active company with bound parameters (:EMPRESA, the period's dates, today);
// the dashboard binds them before each opening.

#include "platform/db/Query.h"

class Connection;

class TdmDashboard
{
public:
    // Becomes the global dmDashboard; the queries run on `AConexao`.
    explicit TdmDashboard(Connection& AConexao);
    ~TdmDashboard();
    TdmDashboard(const TdmDashboard&) = delete;
    TdmDashboard& operator=(const TdmDashboard&) = delete;

    // Purchases posted to stock in a period (:EMPRESA, :DATAINICIO, :DATAFIM): TTOTAL.
    Query QryCompraDash;
    Query QryCompraDash2;
    // Sales in force (VIEW_VENDAS_VIGENTES) of a period: TTOTAL.
    Query QryVendaDash;
    Query QryVendaDash2;
    // Active products (:ID, the company): TOTAL.
    Query QryItensCad;
    // Products with negative stock (:ID): TOTAL.
    Query QryItensNegativo;
    // Open receivables and payables (:EMPRESA): TOTAL of VALOR_SALDO due today (:HOJE), in the
    // current month (:INICIOMES, :FIMMES) and before today (:HOJE).
    Query QryCtaReceberHoje;
    Query QryCtaReceberMesAtual;
    Query QryCtaReceberAtrasado;
    Query QryCtaPagarHoje;
    Query QryCtaPagarMesAtual;
    Query QryCtaPagarAtrasado;
    // Sales per day of a period: DATA (day of month) and VALOR; DATA2 and VALOR2.
    Query QryVendaDashLineAtual;
    Query QryVendaDashLineAnterior;
    // The ten products sold most in a period: ID_PRODUTO, NOME_PRODUTO, QTD_VENDIDO.
    Query QryProdutosMaisVendidos;
    // Credits of open cash registers in a period per payment kind: MOVIMENTO, ENTRADA.
    Query QryFormaPagamento;
    // Credits (ENTRADA) and debits (SAIDA) of the open cash registers, MOVIMENTO 'TOTAL'.
    Query QrySaldoCaixaDash;
    Query QrySaldoCaixaDash2;
};

// The program's instance; nullptr when none exists.
extern TdmDashboard* dmDashboard;
