#pragma once

// The rules of the batch dialog ("Baixa em Lote - Cartões"): the totals the browser gives, the
// bank amount preset with the net, the difference and its colour, and "Confirmar" with its three
// checks and the difference question. The dialog (TFrmBaixarCartaoLote) shows the fields.

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "platform/money/Currency.h"

class Connection;

enum class TCampoLoteCartao { Nenhum, DataPagamento, Conta, ValorBanco };

class TFrmBaixarCartaoLoteLogica
{
public:
    TFrmBaixarCartaoLoteLogica(Connection& AConexao, int AEmpresa);

    // Today, the company's accounts (none chosen) and the bank amount preset with the net.
    void CarregarDados();
    // Bank amount - net.
    [[nodiscard]] Currency Diferenca() const { return ValorBanco - FValorLiquido; }
    // Absolute value above 0,01.
    [[nodiscard]] bool DiferencaRelevante() const { return Diferenca().abs() > Currency::fromText(u"0,01"); }
    [[nodiscard]] QColor CorDiferenca() const { return DiferencaRelevante() ? QColor(Qt::red) : QColor(Qt::darkGreen); }
    // The three checks (each told, the field to focus) and, for a relevant difference, the
    // question. True when the dialog closes with OK.
    bool Confirmar(TCampoLoteCartao& AFoco);
    // The same with the bank amount as typed: read by the one reader of typed money first (its
    // message when refused), then Confirmar.
    bool Confirmar(const QString& AValorBanco, TCampoLoteCartao& AFoco);

    // Given by the browser before CarregarDados.
    int FQuantidade = 0;
    Currency FValorBruto;
    Currency FValorLiquido;
    Currency FTotalTaxas;

    QDate DataPagamento;
    // Key of the chosen account; 0 for none.
    int Conta = 0;
    Currency ValorBanco;
    QList<TItemCartao> Contas;

private:
    Connection& FConexao;
    int FEmpresa = 0;
};
