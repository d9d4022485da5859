#pragma once

// The card dialog: the card payment method, the brand and the NSU of one card transaction, its
// split into the card operator's instalments (credit dates), one card receivable per instalment,
// written in one transaction. Several transactions (NSUs) of a sale each get their instalments.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;

struct TOpcaoCodigoNome
{
    int CODIGO = 0;
    QString NOME;
};

struct TBandeiraCartao
{
    int ID = 0;
    QString BANDEIRA;
    int IDFIS = 0;
    QString CNPJ;
};

// One line of the "Fatura" tab: one NSU of the sale's open card rows.
struct TFaturaCartao
{
    int quantidade = 0;
    QString tipo;           // the method's name, or "Forma de pagamento não encontrada"
    QString bandeira;       // the brand's name, or "Bandeira não encontrada"
    QString nsu;
    Currency valor;
};

struct TParcelaCartao
{
    int CODIGO = 0;
    QString DOCUMENTO;
    QDate VENCIMENTO;
    Currency VALOR;
};

class TFrmGerarParcelaCartaoLogica
{
public:
    explicit TFrmGerarParcelaCartaoLogica(TdmConexao& conexao);

    // Inputs.
    int FIDVenda = 0;
    Currency FValorReceber;
    QString FTipo;                  // 'DEBITO' or 'CREDITO'
    // Outputs.
    Currency FValorDebito, FValorCredito, FValorParcelas;
    bool FGerouParcelas = false;
    int FIDBandeiraCad = 0;
    QString FBandeiraNome;
    int FBandeiraCartao = 0;
    QString FBandeiraCNPJ;
    QString FNumeroNSU;

    // The operator's choices.
    int IDFormaPagto = 0;           // 0: none chosen
    int IndiceBandeira = -1;        // -1: the first row
    QString NSU;
    QString NSUSelecionado;         // the "Fatura" line selected

    void AoExibir();
    [[nodiscard]] QString Titulo() const;
    // The debit or the credit methods (by FTipo), ordered by name.
    [[nodiscard]] QList<TOpcaoCodigoNome> FormasPagto() const;
    [[nodiscard]] const QList<TBandeiraCartao>& Bandeiras() const { return FBandeiras; }
    [[nodiscard]] QList<TFaturaCartao> Faturas() const;
    [[nodiscard]] QList<TParcelaCartao> Parcelas(const QString& aNSU) const;
    void AlterarVencimento(int aCodigo, const QDate& aVencimento);

    // F3 "Parcelar": false with a message when refused; `focoForma` tells the window to focus
    // the method combo.
    bool Parcelar(bool* focoForma = nullptr);
    // F5 "Gravar": true when the dialog closes with OK.
    [[nodiscard]] bool Gravar();
    // Esc "Sair": true when the dialog closes with Cancel; nothing of the sale is written.
    [[nodiscard]] bool Sair();
    // F11 "Excluir Parcelas": the rows of the card selected on "Fatura" (NSUSelecionado) only;
    // the dialog stays open on the next card.
    void ExcluirParcelas();

private:
    void LerTotais();
    [[nodiscard]] QString Especie() const;

    TdmConexao& FConexao;
    QList<TBandeiraCartao> FBandeiras;
};
