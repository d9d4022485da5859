#pragma once

// The sales whose money waits for a cash register: a sale in force (concluded at the counter,
// authorised or issued off-line, an NF-e closed) that owes its payment to a register and has no
// movement there yet, because the register it was meant for had closed when the sale was
// concluded (or a crash cut its posting off). The database's view VIEW_VENDAS_AGUARDANDO_CAIXA
// says which sales they are; this class posts each of them once, in one transaction that locks
// the sale's row and the register: every opening of a register (the counter's Shift+A and the
// office's) posts the opening user's, the sale screen posts its user's when it is shown, and the
// closing dialog posts its register's before it sums.
//
// A waiting sale is posted into its own register while that is still open; otherwise it moves
// into the register being opened (or the user's open one) only when it is recent (DiasRecentes
// days). An older one stays waiting, with a log line ("PDV_VENDA_AGUARDANDO_CAIXA"), listed for
// the office (the NFC-e list's "Aguardando Caixa"; an NF-e in the NF-e list), which posts it into
// the user's open register (LancarPeloEscritorio) or cancels it.
//
// The NF-e's posting rule belongs to the NF-e: a hook the program installs at start-up posts an
// NF-e sale's payment (LancamentoNFe). Without it an NF-e sale is left waiting and listed, never
// posted by another rule.
//
// A denied or cancelled sale's reversal waits here too. A denial is stored alone
// (TResolucaoVendaNFCe::Denegar), and so is a cancellation the authority registered; what it does to
// a concluded sale's money (the cancellation's reversal, TCancelamentoFinanceiroVenda) follows in a
// step of its own, which waits while it must hand cash back and its user has no register open.
// Such a sale has a row of ESTORNOS_AGUARDANDO_CAIXA (upgrade 077) from the record's commit until
// its reversal commits: it is listed with the waiting sales (Estorno), and the same openings,
// closing and office key finish it, once (Estornar). A cancellation's row may also mark its stock,
// order and titles as still to do (upgrade 086): Estornar does them first, in a commit of their
// own (TCancelamentoRegistrado).
//
// Checkpoint steps: the counter's sales post through TConclusaoVenda ("pdv.final.antes_commit",
// "pdv.final.commit"); an NF-e's adds "aguardando.nfe.antes_commit" (written, not committed); a
// denied sale's reversal "aguardando.estorno.antes_commit" (written, not committed).

#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TdmConexao;

class TVendasAguardandoCaixa
{
public:
    // A waiting sale older than this many days (by its EMISSAO) whose register has closed is no
    // longer moved into a register opened now: the office decides.
    static constexpr int DiasRecentes = 7;

    // Posts NF-e sale aIDVenda's payment into register aIDCaixa, on aConexao, inside the
    // connection's transaction that the caller holds: the sale's row is locked and has no
    // register movement, register aIDCaixa is open, locked and already the sale's ID_CAIXA. True
    // when it wrote the payment's movement; false when the sale owes nothing to a register (the
    // caller then rolls back). Raises the database's errors (the caller rolls back).
    using TLancamentoNFe = std::function<bool(TdmConexao& aConexao, int aIDVenda, int aIDCaixa)>;
    // The program installs the NF-e's rule at start-up; an empty one removes it.
    static void DefinirLancamentoNFe(TLancamentoNFe aLancamento);
    [[nodiscard]] static const TLancamentoNFe& LancamentoNFe();

    // A row of VIEW_VENDAS_AGUARDANDO_CAIXA, or a denied sale whose reversal waits (Estorno: its
    // ID_USUARIO is who met the denial, its EMISSAO the day the denial was stored).
    struct TVenda
    {
        int CODIGO = 0;
        int ID_USUARIO = 0;
        int ID_CAIXA = 0;
        QString TIPO_NF;
        QDate EMISSAO;
        bool CaixaAberto = false;
        bool Estorno = false;
        // A cancelled sale's reversal (Estorno), not a denied one's.
        bool Cancelada = false;
    };

    enum class TResultado
    {
        Lancada,      // posted now
        JaLancada,    // it had its movement (another terminal or window came first): nothing written
        Antiga,       // its register closed and it is older than DiasRecentes: left for the office
        SemCaixa,     // no register open to take it: nothing written
        SemRegra,     // an NF-e and no posting rule installed: nothing written
        Inexistente,  // no such sale, or it owes nothing to a register
        Recusada,     // the user chose no register when asked: nothing written
    };

    struct TBalanco
    {
        // Posted now; the reversals of denied sales among them are in Estornadas too, those of
        // cancelled sales in Canceladas.
        QList<int> Lancadas;
        QList<int> Antigas;
        // Left waiting for another reason: no register, no NF-e rule, a failure (logged).
        QList<int> Pendentes;
        QList<int> Estornadas;
        QList<int> Canceladas;
        // What each refund handed back moved, one line a sale (TextoEstorno).
        QStringList TextosEstorno;
    };

    explicit TVendasAguardandoCaixa(TdmConexao& aConexao);

    // The waiting sales of company aEmpresa, of user aUsuario (0: every user) and of register
    // aIDCaixa (0: every register), oldest first.
    [[nodiscard]] QList<TVenda> Listar(int aEmpresa, int aUsuario, int aIDCaixa = 0) const;
    // Whether the sale may move into a register opened now: its own is open, or it is at most
    // DiasRecentes days older than aHoje.
    [[nodiscard]] static bool Recente(const TVenda& aVenda, const QDate& aHoje);

    // The active company's waiting sales of user aUsuario, each posted into its own register while
    // open, else into register aIDCaixa (the one just opened; 0: the user's open register now)
    // when recent. The old ones are logged. Never raises: a failure is logged and the sale waits.
    TBalanco LancarDoUsuario(int aUsuario, int aIDCaixa);
    // The waiting sales of register aIDCaixa posted into it while it is open (the closing's, before
    // it sums). Never raises, as above.
    TBalanco LancarDoCaixa(int aIDCaixa);
    // The office's decision: waiting sale aIDVenda posted into register aIDCaixa (open), whatever
    // its age. Raises the database's errors.
    TResultado Lancar(int aIDVenda, int aIDCaixa);
    // "Lançar no Caixa" of the office's lists (the NFC-e list's F9, the NF-e list's F10): waiting
    // sale aIDVenda of company aEmpresa, however old, posted into the session user's register open
    // now (this terminal's first) after the question naming both (Lancar). Refused with its
    // message when the sale waits for nothing or the user has no register open; a reversal that
    // hands no cash back needs no register and is finished without one. The messages go through
    // TSistemaMensagens under aTitulo. True when posted now. Raises the database's errors.
    bool LancarPeloEscritorio(int aEmpresa, int aIDVenda, const QString& aTitulo);
    // A denied sale's refund that waits, learnt just now (a resend, a recovery, an adoption, a
    // situation query, an NF-e's transmission): handed back only into the register the user
    // chooses, asked as LancarPeloEscritorio asks ("Lançar o estorno no caixa N, aberto agora?",
    // the user's register open now), with no transaction open while the question waits; the
    // refund handed back is told with its amounts and registers. SemCaixa, nothing asked, when the
    // user has no register open; Recusada when the answer is no; JaLancada when nothing waits. The
    // refund otherwise stays waiting (ESTORNOS_AGUARDANDO_CAIXA) for an opening or for "Lançar no
    // Caixa". Raises the database's errors (nothing written).
    TResultado OferecerEstorno(int aIDVenda, const QString& aTitulo);
    // What the refund of sale aIDVenda moved, as its rows stand once it was handed back: "R$ 21,00
    // em dinheiro saíram do caixa 5.", "R$ 10,00 recebidos no caixa 4 deixaram de contar nele.",
    // "R$ 3,00 de PIX saíram da conta 1." joined by a space; empty when it moved nothing.
    [[nodiscard]] QString TextoEstorno(int aIDVenda) const;
    // The reversal of denied or cancelled sale aIDVenda's money, when it waits, in one transaction
    // of its own (not inside a caller's): its waiting row deleted (a second attachment waits for it,
    // then finds it gone) and the cancellation's reversal applied, the cash handed back out of
    // register aIDCaixa when open, else the user's open register. A cancellation's stock, order and
    // titles still to do are done before, committed alone (TCancelamentoRegistrado::Concluir).
    // SemCaixa, nothing of the money written, when cash must be handed back and no register of the
    // user is open; JaLancada when nothing waits (none ever did, or another finished it first).
    // Raises the database's errors (nothing of that step written).
    TResultado Estornar(int aIDVenda, int aIDCaixa);

    // "Vendas lançadas neste caixa..." and "...aguardam o escritório": what an opening tells
    // the operator of the balance; empty when there is nothing to tell.
    [[nodiscard]] static QString Resumo(const TBalanco& aBalanco);

private:
    // The session user's register open now in company aEmpresa, this terminal's first; 0 for none.
    [[nodiscard]] int CaixaAbertoDoUsuario(int aEmpresa) const;
    // The question of "Lançar no Caixa" for waiting sale aVenda and register aIDCaixa.
    [[nodiscard]] QString Pergunta(const TVenda& aVenda, int aIDCaixa) const;
    // Why a sale's payment waits, for the question and the log: its register closed, or it was
    // issued with none of its user's open.
    [[nodiscard]] static QString PorQueAguarda(const TVenda& aVenda);
    TResultado EstornarUmaVez(int aIDVenda, int aIDCaixa);
    TResultado LancarVenda(const TVenda& aVenda, int aIDCaixa);
    TResultado LancarNFe(int aIDVenda, int aIDCaixa);
    TBalanco LancarTodas(const QList<TVenda>& aVendas, int aIDCaixa);

    TdmConexao& FConexao;
};
