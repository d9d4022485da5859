#pragma once

// The customer register's rules that need no screen: the seed customer "CONSUMIDOR FINAL" of an
// empty table, the required fields, and a customer's order and receivable history of the active
// company (the two grids' queries, their sums and the five labels).

#include <optional>

#include <QString>

#include "platform/db/QueryModel.h"
#include "platform/money/Currency.h"

class Connection;
struct TDadosEmpresa;

// Which edit a refused required field sends the focus to.
enum class TCampoCliente { Nome, CPF, CNPJ };

struct TCampoObrigatorio
{
    TCampoCliente Campo;
    QString Mensagem;
};

// The sums of the history; null sums are 0.
struct TTotaisHistorico
{
    Currency Quantidade;
    Currency Vendas;
    Currency Receber;
    Currency Pago;
    Currency Saldo;
};

// The five labels' texts, in the order quantity, sales, to receive, received, balance.
struct TRotulosHistorico
{
    QString Quantidade;
    QString Vendas;
    QString Receber;
    QString Pago;
    QString Saldo;
};

class TFrmCadClientesLogica
{
public:
    explicit TFrmCadClientesLogica(Connection& AConexao);

    // When CAD_CLIENTES has no row: one customer "CONSUMIDOR FINAL" ('FISICA', active, final
    // consumer '9', no credit, the company's city and state), written without an audit row.
    // True when the table has a customer (or now has the seed). A failure shows "Erro ao
    // verificar existência de clientes: " or "Erro ao criar cliente Consumidor Final: " with its
    // text and gives False.
    bool CriarConsumidorFinal(const TDadosEmpresa& AEmpresa);
    // True when the seed was written by the last call.
    [[nodiscard]] bool CriouConsumidorFinal() const { return FCriou; }

    // The first required field missing: NOME; the CPF of a 'FISICA'; the CNPJ of a 'JURIDICA'
    // (another TIPO passes). With the message the window shows.
    [[nodiscard]] static std::optional<TCampoObrigatorio> CampoFaltando(const QString& ANome, const QString& ATipo,
                                                                        const QString& ADocumento);

    // Opens the four history queries again for the company and customer, each on its own: one
    // that fails is logged and the others still run (a failed sum counts 0).
    void AtualizarHistorico(int AEmpresa, int ACliente);
    [[nodiscard]] QueryModel& QryPedido() { return FPedido; }
    [[nodiscard]] QueryModel& QryCtaReceber() { return FCtaReceber; }
    [[nodiscard]] const TTotaisHistorico& Totais() const { return FTotais; }
    // "Quantidade Vendida: 3", "Total Vendas: R$ 1.234,50", "A Receber: R$ ...",
    // "Recebidos: R$ ...", "Saldo a Receber: R$ ...".
    [[nodiscard]] static TRotulosHistorico Rotulos(const TTotaisHistorico& ATotais);

private:
    Connection& FConexao;
    QueryModel FPedido;
    QueryModel FCtaReceber;
    TTotaisHistorico FTotais;
    bool FCriou = false;
};
