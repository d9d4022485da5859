#pragma once

// The postings of a concluded sale: one cash-register movement for each payment kind the sale
// used, and for the PIX part a credit on the company's PIX bank account as well. The caller fills
// the four fields, then either calls RegistrarCaixa and RegistrarPIX inside a transaction of its
// own, or Postar, which does both in one transaction with the sale's row locked and posts a sale
// only once. The sale's final transaction and the recovery of postings a crash cut off are
// TConclusaoVenda's.

#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;

// The sale's columns the postings read.
struct TVendaPostagem
{
    int CODIGO = 0;
    int NUMERO_NOTAFISCAL = 0;
    int ID_CLIENTE = 0;
    int ID_CAIXA = 0;
    int ID_FORMAPAGTO = 0;
    Currency VALORDINHEIRO;      // cash kept, already net of change
    Currency VALORCARTAODEBITO;
    Currency VALORCARTAOCREDITO;
    Currency VALORPRAZO;         // store credit
    Currency VALORCHEQUE;
    Currency VLR_PIX;
};

class TRegistraPgtPDV
{
public:
    struct TUsuario
    {
        int ID = 0;
    };
    struct TPlanoContas
    {
        int VendaVistaDinheiro = 0;
        int VendaCartaoDebito = 0;
        int VendaPIX = 0;
    };
    struct TEmpresa
    {
        int IDBancoPIX = 0;
    };
    struct TParametros
    {
        TPlanoContas PlanoContas;
        TEmpresa Empresa;
    };

    explicit TRegistraPgtPDV(TdmConexao& conexao);

    QString FNaturezaFiscal;          // 'NFCE' or the company's fiscal nature
    bool FTipoVendaFiscal = false;    // a fiscal terminal; else the origin is 'PDV'
    TUsuario FUsuario;
    TParametros FParametros;
    // The sale posted by RegistrarCaixa and RegistrarPIX.
    TVendaPostagem FVenda;

    // The fields from the sessions: the logged-in user, the company's PLA_CONTAS_VENDASPADRAO for
    // the three chart entries and its PIX_IDBANCO.
    void DefinirDaSessao(const QString& aNaturezaFiscal, bool aTipoVendaFiscal);

    // The sale's row; false when it is gone.
    [[nodiscard]] bool CarregarVenda(int idVenda);

    // 'PDV' on a non-fiscal terminal, else the fiscal nature.
    [[nodiscard]] QString Origem() const;

    // One movement per non-PIX kind above zero, in the order cash, the store credit's down payment
    // (cash, TipoEntrada), debit, credit, the rest of the store credit, cheque, in the caller's
    // transaction (or each committed at once). Raises on a database failure; true when it ran
    // through.
    bool RegistrarCaixa();
    // The bank movement and then the cash movement of the PIX part, when there is one.
    bool RegistrarPIX();

    // The store credit's down payment not posted yet (the instalment due on the sale's date, written
    // settled at the counter, without its payment date): the SQL condition on FIN_CTARECEBER, the
    // sum of the sale's, and the movement type it is posted under ('DINHEIRO').
    [[nodiscard]] static QString CondicaoEntrada();
    [[nodiscard]] Currency EntradaAPostar(int idVenda) const;
    [[nodiscard]] static QString TipoEntrada();
    // The sale's down payment, posted or not: the one to post plus the movements posted as it
    // ('ENTRADA A PRAZO', not reversed), at most the sale's store credit. It is cash the customer
    // handed over: the register, the closing and the sale's document count it as such.
    // Read on the program's connection (TUtilitarios::QueryCriar).
    [[nodiscard]] static Currency EntradaDaVenda(int idVenda, Currency valorPrazo);

    // Whether the sale has any cash-register movement.
    [[nodiscard]] bool VendaTemPostagem(int idVenda) const;

    // Locks the sale's row, and when it has no movement yet reads it and writes all its postings,
    // and the payment date of its down payment, in one transaction (joined when the caller's is
    // active, committed by its owner). False, and nothing written, when the sale was already
    // posted or is gone. Raises on a database failure
    // or a lock conflict with another attachment; what this call wrote is then rolled back.
    bool Postar(int idVenda);

private:
    void movimentoCaixa(Currency valor, const QString& especie, const QString& tipo, int bandeira, int planoConta,
                        const QString& historico);
    [[nodiscard]] QString historicoCaixa(const QString& tipo) const;

    TdmConexao& FConexao;
};
