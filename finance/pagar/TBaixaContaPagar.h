#pragma once

// The settlement and the reversal of one payable, each one transaction: the title's row is
// locked and read again, the settlement window's edits are written, SPCTAPAGAR_MOVTO moves the
// money (the user's open register or the title's bank account) and, when asked, the
// complementary title for the unpaid balance is written; the reversal removes a complementary
// title still open first. Either all of it is committed or nothing.
//
// The connection must be the program's (dmConexao's): the complementary title is written by
// TUtilitarios, which joins that connection's transaction.
//
// Test seam: a hook run just before the commit (none in the program).

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

#include "platform/money/Currency.h"
#include "platform/money/Errors.h"

class Connection;

// A refusal to show the user as it stands; nothing was written.
class TErroBaixaPagar : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// What the settlement window lets the user change on the row, written before the procedure.
struct TEdicaoBaixaPagar
{
    std::optional<int> ID_PLANO_CONTA;
    std::optional<Currency> DESCONTO;
    std::optional<Currency> DESCONTOVALOR;
    std::optional<Currency> DESPESAS_JUROS;
    std::optional<Currency> DESPESAS_JUROSVALOR;
    std::optional<Currency> DESPESAS_MULTA;
    std::optional<Currency> DESPESAS_CARTORIO;
    std::optional<Currency> DESPESAS_BOLETO;
    std::optional<Currency> DESPESAS_TOTAL;
    std::optional<Currency> VALOR_PAGO;
    QDate DATA_PAGTO;
    QString HISTORICO;
    QString OBSERVACAO;
    // 'CAIXA' or 'BANCO'.
    QString BANCO_CAIXA;
    // The bank account (CAIXA: none).
    std::optional<int> CONTA_CREDITO;
};

struct TOperacaoBaixaPagar
{
    int CODIGO = 0;
    int EMPRESA = 0;
    int ID_USUARIO = 0;
    // ID of the user's open cash register.
    int PAR_CAIXAID = 0;
    // 0 cash register, 1 bank account.
    int CAIXA_BANCO = 0;
    QString TERMINAL;
};

class TBaixaContaPagar
{
public:
    explicit TBaixaContaPagar(Connection& AConexao);

    static const QString MensagemTituloEmUso;

    // Test seam: called inside the transaction, after every write, before the commit.
    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // The settlement. Raises TErroBaixaPagar "Documento já foi baixado" when the title reads
    // settled under its lock, MensagemTituloEmUso when another terminal holds it; any other
    // failure (the procedure's refusals among them) raises as it comes. With AComplementar and
    // VALOR above VALOR_PAGO, the complementary title "<DOCUMENTO>-[P]" for the difference
    // (two decimals, NBR 5891), due the payment date + 30 days.
    void Baixar(const TOperacaoBaixaPagar& AOperacao, const TEdicaoBaixaPagar& AEdicao, bool AComplementar);
    // The reversal. Raises TErroBaixaPagar "Documento já está em aberto." when the title reads
    // open under its lock, "A parcela complementar deste documento já foi baixada. Estorne-a
    // antes." when its complementary title was settled, MensagemTituloEmUso when another
    // terminal holds either. An open complementary title is removed.
    void Estornar(const TOperacaoBaixaPagar& AOperacao);

    // The texts the movement carries.
    [[nodiscard]] static QString HistoricoBaixa(const QString& ADocumento);
    [[nodiscard]] static QString HistoricoEstorno(const QString& ADocumento);
    // The complementary title's document.
    [[nodiscard]] static QString DocumentoComplementar(const QString& ADocumento);

private:
    struct TTitulo
    {
        int FORNECEDOR = 0;
        QString DOCUMENTO;
        QString NOTAFISCAL;
        QString PLANO_CONTAS;
        int FORMA_PAGTO = 0;
        QDate DATA;
        Currency VALOR;
        QString QUITADO;
    };
    // Locks the title's row and reads it; a lock held elsewhere gives MensagemTituloEmUso.
    TTitulo travar(const TOperacaoBaixaPagar& AOperacao);
    void gravarEdicao(const TOperacaoBaixaPagar& AOperacao, const TEdicaoBaixaPagar& AEdicao);
    void executarProcedimento(const TOperacaoBaixaPagar& AOperacao, int AFornecedor, const QString& AAcao,
                              const QString& AHistorico);
    void removerComplementar(const TOperacaoBaixaPagar& AOperacao, const TTitulo& ATitulo);
    void antesDeConfirmar() const;

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
};
