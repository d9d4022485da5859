#pragma once

// The settlement and the reversal of one title (a payable or a receivable), each one
// transaction: the title's row is locked and read again (a settlement lands only over the amount
// and state its window read), the settlement window's edits are written, the table's procedure
// moves the money (the user's open register or the title's bank account) and, when asked, the
// complementary title for what is still owed is written, linked to the title it came from
// (ID_TITULO_ORIGEM) and keeping its chart-of-accounts entry and its sale or purchase; the reversal
// removes the complementary title linked to the title, still open, first. Either all of it is
// committed or nothing. TBaixaContaPagar and TBaixaContaReceber give the table, the procedure and
// the complementary title.
//
// The connection must be the program's (dmConexao's): the complementary title is written by
// TUtilitarios, which joins that connection's transaction.
//
// Test seam: a hook run just before the commit (none in the program).

#include <functional>
#include <optional>

#include <QDate>
#include <QMap>
#include <QString>

#include "platform/money/Currency.h"
#include "platform/money/Errors.h"

class Connection;
class Query;

// A refusal to show the user as it stands; nothing was written.
class TErroBaixa : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// The title is no longer the one the settlement window read (another terminal changed its amount
// or state meanwhile); the text says what changed. Nothing was written.
class TErroTituloMudou : public TErroBaixa
{
public:
    using TErroBaixa::TErroBaixa;
};

// What the settlement window lets the user change on the row, written before the procedure.
struct TEdicaoBaixa
{
    // The chart-of-accounts entry picked; none keeps the title's (and its classification follows
    // the entry picked).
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
    // 'CAIXA', 'BANCO' (or, for a receivable, 'NAO').
    QString BANCO_CAIXA;
    // The bank account (CAIXA: none).
    std::optional<int> CONTA_CREDITO;
};

// The title as the settlement window read it when it opened.
struct TTituloLido
{
    Currency VALOR;
    // QUITADO as read; empty reads 'NAO'.
    QString QUITADO;
};

struct TOperacaoBaixa
{
    int CODIGO = 0;
    int EMPRESA = 0;
    int ID_USUARIO = 0;
    // ID of the user's open cash register.
    int PAR_CAIXAID = 0;
    // 0 cash register, 1 bank account, 2 none (a receivable settled outside the shop's money).
    int CAIXA_BANCO = 0;
    QString TERMINAL;
    // The customer as the receivables browser shows it, ending the movement's text.
    QString NomeCliente;
    // What the window read of the title (none: the caller read nothing to hold the title to).
    // The settlement lands only over that title: under the row's lock a stored amount or state
    // that differs is refused with TErroTituloMudou.
    std::optional<TTituloLido> Lido;
};

class TBaixaTitulo
{
public:
    virtual ~TBaixaTitulo() = default;

    // "Outro terminal está gravando este título; tente de novo." (TOrdemTravas::TextoOcupado).
    static const QString MensagemTituloEmUso;
    // "O valor deste título mudou em outro terminal depois que a janela o abriu (era R$ 100,00,
    // agora é R$ 150,00)."
    [[nodiscard]] static QString MensagemValorMudou(Currency ALido, Currency AAgora);
    // The same for its state ('NAO' open, 'SIM' settled, 'CENCELADO' cancelled with its sale).
    [[nodiscard]] static QString MensagemEstadoMudou(const QString& ALido, const QString& AAgora);

    // "Informe uma conta analítica do Plano de Contas ...": an entry picked in the settlement window
    // must be analytic (a group has no line of its own).
    static const QString MensagemSemConta;
    // Whether title ACodigo of ATabela (FIN_CTAPAGAR or FIN_CTARECEBER) would be settled on no
    // line: entry AConta picked and not analytic, or none picked and the title one of
    // VIEW_TITULOS_SEM_CONTA (counted by its payment with no analytic entry; a title of a sale or
    // of a purchase's goods needs none).
    [[nodiscard]] static bool SemConta(Connection& AConexao, const QString& ATabela, int ACodigo,
                                       std::optional<int> AConta);
    // The values at the cent of the titles an older version stored with a fraction of a cent
    // (a sale of 200,00 in three of 66,6667), by code: ACodigo's and, for a title of a sale (a
    // receivable) or of a purchase's goods or freight (a payable), its origin's other such titles
    // but the remainders, taken in code order so that each running total is at its cents. The
    // cents go where the origin's titles keep their total: 66,67, 66,66 and 66,67. Empty when
    // ACodigo's value has no fraction. The settlement window shows, and the settlement writes,
    // these figures.
    [[nodiscard]] static QMap<int, Currency> ValoresEmCentavos(Connection& AConexao, const QString& ATabela,
                                                               int ACodigo);
    // Title ACodigo's value, AGuardado as stored, at the cent as every window shows it and the
    // settlement takes it (ValoresEmCentavos; a value with no fraction as it is).
    [[nodiscard]] static Currency ValorMostrado(Connection& AConexao, const QString& ATabela, int ACodigo,
                                                Currency AGuardado);
    // Whether reversing settled title ACodigo of ATabela puts money back into or takes it out of a
    // register (its movements linked to it still move cash): only such a reversal needs the
    // user's open register.
    [[nodiscard]] static bool EstornoMoveCaixa(Connection& AConexao, const QString& ATabela, int ACodigo);

    // Whether a typed document takes the settlements' form ("CTAPAGAR:...", "CTARECEBER:...", in
    // any letter case): the database refuses such a movement unless a settlement wrote it linked
    // to its title (triggers CAIXA_MOV_DOC_RESERVADO, CONTA_MOV_DOC_RESERVADO).
    [[nodiscard]] static bool DocumentoReservado(const QString& ADocumento);
    // The database's sentence for it.
    [[nodiscard]] static QString MensagemDocumentoReservado(const QString& ADocumento);

    // Test seam: called inside the transaction, after every write, before the commit.
    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // Both take their rows in the one order (TOrdemTravas): the title's sale (read from the title,
    // locked, and the title read again under its own lock), the title and its remainder, then
    // the register, then a bank account. A row another terminal held until its commit makes the
    // whole posting run again and read the title as that left it (a cancelled sale's title is then
    // refused with what became of it); a row held past the wait raises the DbError that names it
    // ("Outro terminal está gravando a venda 12; tente de novo.", MensagemTituloEmUso for the
    // title), nothing written.
    //
    // The settlement. The payment date lies between the title's issue and today, the edit's parts
    // add up (TCalculoBaixa::RecusaPartes) and an entry picked for it is analytic
    // (MensagemSemConta): otherwise TErroBaixa, nothing written.
    // Raises TErroBaixa "Documento já foi baixado" when the title reads settled
    // under its lock, TErroTituloMudou when its amount or state is not what AOperacao.Lido names
    // (MensagemValorMudou, MensagemEstadoMudou: settled or cancelled meanwhile included); any
    // other failure (the procedure's refusals among them) raises as it comes. Through the register
    // (CAIXA_BANCO 0) it raises TCaixaFechado, writing nothing, unless PAR_CAIXAID is open now
    // under its lock. With AComplementar and a balance left, the complementary title for it.
    void Baixar(const TOperacaoBaixa& AOperacao, const TEdicaoBaixa& AEdicao, bool AComplementar);
    // The reversal. Raises TErroBaixa "Documento já está em aberto." when the title reads open
    // under its lock, the table's refusal (recusaEstorno: a title whose money came in by another
    // movement than its own settlement), "A parcela complementar deste documento já foi baixada.
    // Estorne-a antes." when its complementary title was settled. An open complementary title is
    // removed.
    void Estornar(const TOperacaoBaixa& AOperacao);

protected:
    // The table's names: FIN_CTAPAGAR/FORNECEDOR/"0"/"0" or FIN_CTARECEBER/CLIENTE/VENDEDOR/IDVENDA,
    // and "Título a pagar" or "Título a receber" for a missing row.
    TBaixaTitulo(Connection& AConexao, QString ATabela, QString AColunaPessoa, QString AColunaVendedor,
                 QString AColunaVenda, QString ANomeTitulo);

    struct TTitulo
    {
        int CODIGO = 0;
        int IDVENDA = 0;
        int PESSOA = 0;
        int VENDEDOR = 0;
        QString DOCUMENTO;
        QString NOTAFISCAL;
        // The chart-of-accounts entry (0: none) and its classification, as the settlement left
        // them: the title's own unless the settlement picked another.
        int ID_PLANO_CONTA = 0;
        QString PLANO_CONTAS;
        int FORMA_PAGTO = 0;
        QDate DATA;
        Currency VALOR;
        QString QUITADO;
    };

    // The table's own parts.
    virtual void executarProcedimento(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo,
                                      const QString& AAcao) = 0;
    // The balance the complementary title carries (0 or less: none).
    [[nodiscard]] virtual Currency saldoComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao) const = 0;
    virtual void inserirComplementar(const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao, Currency ASaldo) = 0;
    // Deletes the complementary title linked to ATitulo.CODIGO.
    virtual void excluirComplementar(const TTitulo& ATitulo) = 0;
    // Why the settled title ATitulo, locked, may not be reversed (its money came in by a movement
    // that is not its own settlement's, so no reversal of it takes that money back); empty when
    // it may.
    [[nodiscard]] virtual QString recusaEstorno(const TTitulo&) { return {}; }
    // Extra columns of the edits' UPDATE ("COLUNA = 'valor'" list, or empty).
    [[nodiscard]] virtual QString colunasEdicao(const TTitulo&, const TEdicaoBaixa&) const { return {}; }

    Connection& FConexao;

private:
    // One run of each, in a transaction of its own (or the caller's).
    void baixarUmaVez(const TOperacaoBaixa& AOperacao, const TEdicaoBaixa& AEdicao, bool AComplementar);
    void estornarUmaVez(const TOperacaoBaixa& AOperacao);
    // Locks the row of the title's sale, read from the title, when it has one; the sale (0: none).
    int travarVenda(const TOperacaoBaixa& AOperacao);
    // TErroTituloMudou unless the title, read under its lock, is still of sale AVendaTravada.
    void exigirMesmaVenda(const TTitulo& ATitulo, int AVendaTravada) const;
    TTitulo travar(const TOperacaoBaixa& AOperacao);
    // ATitulo's entry and classification as stored now (under the lock the transaction holds).
    void lerConta(TTitulo& ATitulo);
    void gravarEdicao(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo, const TEdicaoBaixa& AEdicao);
    void removerComplementar(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo);
    // A complementary title is owed in full: the open balances the dashboard sums count it.
    void saldoDoComplementar(const TOperacaoBaixa& AOperacao, const TTitulo& ATitulo);
    void antesDeConfirmar() const;

    QString FTabela;
    QString FColunaPessoa;
    QString FColunaVendedor;
    QString FColunaVenda;
    QString FNomeTitulo;
    std::function<void()> FAntesDeConfirmar;
};
