#pragma once

// The rows the NF-e wizard's payment tab writes: store-credit, boleto and cheque instalments as
// receivables (FIN_CTARECEBER) and card instalments as card receivables (FIN_CARTAO), each set
// in one transaction, all rows or none. The split itself is ParcelasNFe's.

#include <functional>

#include <QDate>
#include <QMap>
#include <QString>

#include "fiscal/emissao/ParcelasNFe.h"
#include "platform/money/Currency.h"

class Connection;

// The sale columns the generation reads.
struct TVendaParcelas
{
    int CODIGO = 0;
    int ID_CLIENTE = 0;
    int ID_VENDEDOR = 0;
    int ID_FORMAPAGTO = 0;
    QDate EMISSAO;
    Currency TOTAL_NF;
    Currency VLR_IS;
    QString FINALIDADE;
    QString NUMERO_NOTAFISCAL;
};

// The card box of the tab: the chosen card form, the brand's IDFIS, the NSU, debit or credit.
struct TCartaoParcelas
{
    int FORMA_PAGTO = 0;
    int IDFIS_BANDEIRA = 0;
    QString NSU;
    bool Debito = false;
};

// What a generation did: rows written, or the message (under its title) that stopped it.
// SomenteLeitura: stopped because the sale is no longer a draft (issued, sent, or gone).
struct TResultadoGeracao
{
    bool Gerou = false;
    QString Mensagem;
    QString Titulo;
    bool SomenteLeitura = false;
};

class TParcelasNFe
{
public:
    static constexpr const char* QryCtaReceber =
        "SELECT * FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA AND IDVENDA = :IDVENDA AND "
        "ESPECIE IN ('CREDITOLOJA', 'FBOLETO');";
    static constexpr const char* QryFormaPagto =
        "SELECT A.*, B.* FROM CAD_FORMAPAGTO  A, CAD_FORMAPAGTODIAS B WHERE B.CODIGO=A.CODIGO AND "
        "A.CODIGO=:FORMAPAGTO ORDER BY A.CODIGO, B.DIAS";

    // The card groups of the sale (master) and the card rows of one group (detail, by NSU).
    static constexpr const char* QryFaturaCartao =
        "SELECT \n"
        "    fc.CARTAO_NSU,\n"
        "    COUNT(fc.CARTAO_NSU) AS QTD_TRANSACOES,\n"
        "    COALESCE(bc.BANDEIRA, 'Bandeira não encontrada') AS NOME_BANDEIRA,\n"
        "    COALESCE(fp.NOME, 'Forma de pagamento não encontrada') AS NOME_FORMA_PAGTO,\n"
        "    SUM(fc.VALOR) AS VALOR_TOTAL\n"
        "FROM FIN_CARTAO fc\n"
        "    LEFT JOIN CAD_BANDEIRACARTAO bc ON fc.CARTAO_BANDEIRA = bc.ID\n"
        "    LEFT JOIN CAD_FORMAPAGTO fp ON fc.FORMA_PAGTO = fp.CODIGO\n"
        "WHERE\n"
        "    fc.EMPRESA = :EMPRESA\n"
        "    AND fc.IDVENDA = :IDVENDA\n"
        "    AND fc.ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO')\n"
        "    AND fc.QUITADO <> 'SIM'\n"
        "GROUP BY \n"
        "    fc.CARTAO_NSU, \n"
        "    bc.BANDEIRA, \n"
        "    fp.NOME\n"
        "ORDER BY \n"
        "    fc.CARTAO_NSU";
    static constexpr const char* QryCartao =
        "SELECT * FROM FIN_CARTAO WHERE EMPRESA=:EMPRESA AND IDVENDA=:IDVENDA AND "
        "ESPECIE IN ('CARTAO DEBITO', 'CARTAO CREDITO') AND QUITADO<>'SIM' AND CARTAO_NSU=:CARTAO_NSU";

    // The company is aEmpresa, or with 0 the active one of the company session; the operator the
    // logged-in user.
    explicit TParcelasNFe(Connection& aConexao, int aEmpresa = 0);

    // The sale's columns above; raises InvalidArgumentError for an unknown sale.
    [[nodiscard]] TVendaParcelas LerVenda(int aVenda);
    // The form's surcharge, discount, minimum, due day and day rows; no rows for an unknown form
    // or one without days.
    [[nodiscard]] ParcelasNFe::TFormaParcelamento LerForma(int aForma);

    // What the instalments split: the document's total (DinheiroNFe::TotalDocumento), which the
    // document's payment group declares; a form's surcharge or discount, which the document
    // cannot carry, is not applied.
    [[nodiscard]] Currency TotalAParcelar(const TVendaParcelas& aVenda) const;

    // "Gerar": the checks of the tab, then one receivable per instalment; refused for a return
    // or an adjustment, whose document says no payment. The sale (total, form,
    // customer) is read under the draft's lock, so the rows split the total another terminal's
    // item left, never one read before it.
    [[nodiscard]] TResultadoGeracao GerarContasReceber(int aVenda);
    // "Parcelar": the checks of the tab, then one card receivable per instalment; the sale read as
    // above.
    [[nodiscard]] TResultadoGeracao GerarParcelasCartao(int aVenda, const TCartaoParcelas& aCartao);

    // The check the send makes under its turn, before anything is built: a draft paid by store
    // credit or boleto (the kinds whose receivables the send requires) whose receivables do not
    // add up to its total, or paid by card with instalment rows whose group does not (both as
    // ValidarParcelas compares them), is refused with this message naming the payment tab's keys
    // that redo them. '' when it passes, the kind has nothing to check, or a card sale has no rows.
    [[nodiscard]] QString RecusaEnvioAPrazo(int aVenda);

    // The due dates of the sale's instalments as they fall when the NF-e is issued on aEmissao:
    // each open receivable (store credit, boleto) and card row counted again from that day by its
    // form's days (its number), the amounts as they are. RecontarVencimentos writes them in the
    // caller's transaction (the numbering's, the sale's row locked): an instalment generated on one
    // day never falls before the emission the numbering moved to a later one. Vencimentos gives
    // the receivables' dates by their number, written nowhere.
    void RecontarVencimentos(int aVenda, const QDate& aEmissao);
    [[nodiscard]] QMap<int, QDate> Vencimentos(int aVenda, const QDate& aEmissao);

    // The sum of VALOR of the sale's receivables / of the card rows of one NSU.
    [[nodiscard]] Currency SomarParcelas(int aVenda);
    [[nodiscard]] Currency SomarParcelasCartao(int aVenda, const QString& aNSU);

    // Removes the rows the sale's payment kind (GetTipoPagamento's text) does not use: card rows
    // unless it is a card kind, receivables unless it is store credit, boleto or cheque (open rows
    // of a draft only, ExcluirAbertas). Returns '' or the message of a refusal or a failure ("Erro
    // ao limpar parcelas de cartão: ..." / "Erro ao limpar parcelas a prazo: ..."); true in
    // aRemoveu when rows went.
    [[nodiscard]] QString LimparParcelasPagamento(int aVenda, const QString& aTipoPagamento, bool* aRemoveu = nullptr);

    // The check before the closing page on the stored rows: the sale's kind (GetTipoPagamento of
    // its form), the receivables' sum or the card groups' total, against TotalAParcelar. '' when it passes; aExistem, when given, tells whether any row was found.
    [[nodiscard]] QString ValidarParcelas(const TVendaParcelas& aVenda, bool* aExistem = nullptr);

    // The question asked before a deletion: (text, title) gives the answer.
    using TConfirmacao = std::function<bool(const QString&, const QString&)>;
    // "Excluir": "não há dados para excluir" without receivables; else, after "Excluir Fatura\r
    // Deseja Excluir as faturas?" titled "Confirmação" is answered yes, every receivable of the
    // sale goes. Returns the message to show ('' otherwise).
    [[nodiscard]] QString ExcluirContasReceber(int aVenda, const TConfirmacao& aConfirmar);
    // "Excluir Parcelas": the same for the card rows, by the rows of the current group (aNSU),
    // after "Tem certeza de que deseja excluir parcelas?"; every card row of the sale goes.
    [[nodiscard]] QString ExcluirParcelasCartao(int aVenda, const QString& aNSU, const TConfirmacao& aConfirmar);

    // Removes the sale's open receivables (aCartao: card rows) in one transaction, while the NF-e
    // is a draft (TEstadoNFe) and none of them is settled or partly received; else nothing goes and
    // the message says why. '' when it removed them.
    [[nodiscard]] QString ExcluirAbertas(int aVenda, bool aCartao);

private:
    [[nodiscard]] int contar(const QString& aSql, int aVenda);
    void travarVenda(int aVenda);
    [[nodiscard]] int empresa() const;
    Connection& FConexao;
    int FEmpresa = 0;
};
