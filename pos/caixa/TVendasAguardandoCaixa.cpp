#include "pos/caixa/TVendasAguardandoCaixa.h"

#include <algorithm>
#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TOrdemTravas.h"
#include "core/caixa/TTravaCaixa.h"
#include "platform/db/Query.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "core/TSituacaoVenda.h"
#include "pos/venda/TCancelamentoRegistrado.h"
#include "pos/venda/TConclusaoVenda.h"
#include "pos/venda/TDenegacaoRegistrada.h"

namespace {

TVendasAguardandoCaixa::TLancamentoNFe& lancamentoNFe()
{
    static TVendasAguardandoCaixa::TLancamentoNFe gancho;
    return gancho;
}

int empresaAtiva()
{
    return SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada() ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

int usuarioAtivo() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

void logar(const QString& aAcao, const QString& aTexto, TNivelLog aNivel)
{
    TGerenciadorLog::LogarSistema(usuarioAtivo(), QStringLiteral("PDV"), QStringLiteral("CAIXA"), aAcao, aTexto, aNivel);
}

// The columns a TVenda holds, of the waiting sales (the view) and of the denied or cancelled sales
// whose reversal waits (their situation says so, TSituacaoVenda), and the row read into one. The
// statement ends with its FROM: the caller adds the condition on W.
QString ColunasVenda()
{
    using S = TSituacaoVenda::TSituacao;
    return QStringLiteral(
        "SELECT * FROM (SELECT CODIGO, EMPRESA, ID_USUARIO, COALESCE(ID_CAIXA, 0) AS ID_CAIXA, TIPO_NF, EMISSAO, "
        "CAIXA_ABERTO, 'NAO' AS ESTORNO, 'NAO' AS CANCELADA FROM VIEW_VENDAS_AGUARDANDO_CAIXA "
        "UNION ALL SELECT E.ID_VENDA, E.EMPRESA, E.ID_USUARIO, COALESCE(V.ID_CAIXA, 0), V.TIPO_NF, CAST(E.DATA AS DATE), "
        "IIF(EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = V.ID_CAIXA AND C.EMPRESA = V.EMPRESA AND C.STATUS = 'ABERTO'), "
        "'SIM', 'NAO'), 'SIM', IIF(S.SITUACAO IN ('%1', '%2'), 'SIM', 'NAO') FROM ESTORNOS_AGUARDANDO_CAIXA E "
        "JOIN VENDAS V ON V.CODIGO = E.ID_VENDA JOIN VIEW_VENDAS_SITUACAO S ON S.CODIGO = E.ID_VENDA "
        "WHERE S.AGUARDA_ESTORNO = 'SIM') W ")
        .arg(QLatin1String(TSituacaoVenda::Respostas(S::CanceladaAutorizadaEstornoAguardando).Codigo),
             QLatin1String(TSituacaoVenda::Respostas(S::CanceladaEstornoAguardando).Codigo));
}

TVendasAguardandoCaixa::TVenda daLinha(const Query& q)
{
    TVendasAguardandoCaixa::TVenda v;
    v.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
    v.ID_USUARIO = q.field(QStringLiteral("ID_USUARIO")).asInteger();
    v.ID_CAIXA = q.field(QStringLiteral("ID_CAIXA")).asInteger();
    v.TIPO_NF = q.field(QStringLiteral("TIPO_NF")).asString().trimmed();
    v.EMISSAO = q.field(QStringLiteral("EMISSAO")).isNull() ? QDate() : q.field(QStringLiteral("EMISSAO")).asDateTime().date();
    v.CaixaAberto = q.field(QStringLiteral("CAIXA_ABERTO")).asString() == u"SIM";
    v.Estorno = q.field(QStringLiteral("ESTORNO")).asString() == u"SIM";
    v.Cancelada = q.field(QStringLiteral("CANCELADA")).asString() == u"SIM";
    return v;
}

QString lista(const QList<int>& aVendas)
{
    QStringList t;
    for (const int v : aVendas)
        t << QString::number(v);
    return t.join(QStringLiteral(", "));
}

} // namespace

void TVendasAguardandoCaixa::DefinirLancamentoNFe(TLancamentoNFe aLancamento) { lancamentoNFe() = std::move(aLancamento); }

const TVendasAguardandoCaixa::TLancamentoNFe& TVendasAguardandoCaixa::LancamentoNFe() { return lancamentoNFe(); }

TVendasAguardandoCaixa::TVendasAguardandoCaixa(TdmConexao& aConexao) : FConexao(aConexao) {}

QList<TVendasAguardandoCaixa::TVenda> TVendasAguardandoCaixa::Listar(int aEmpresa, int aUsuario, int aIDCaixa) const
{
    QString sql = ColunasVenda() + QStringLiteral("WHERE W.EMPRESA = :E");
    if (aUsuario > 0)
        sql += QStringLiteral(" AND W.ID_USUARIO = :U");
    if (aIDCaixa > 0)
        sql += QStringLiteral(" AND W.ID_CAIXA = :C");
    Query q(FConexao.DBConexao, sql + QStringLiteral(" ORDER BY W.CODIGO"));
    q.param(QStringLiteral("E")).setInteger(aEmpresa);
    if (aUsuario > 0)
        q.param(QStringLiteral("U")).setInteger(aUsuario);
    if (aIDCaixa > 0)
        q.param(QStringLiteral("C")).setInteger(aIDCaixa);
    QList<TVenda> r;
    for (q.open(); !q.eof(); q.next())
        r.append(daLinha(q));
    return r;
}

bool TVendasAguardandoCaixa::Recente(const TVenda& aVenda, const QDate& aHoje)
{
    // A sale without a date is no recent one: its age is unknown.
    return aVenda.CaixaAberto || (aVenda.EMISSAO.isValid() && aVenda.EMISSAO.daysTo(aHoje) <= DiasRecentes);
}

TVendasAguardandoCaixa::TResultado TVendasAguardandoCaixa::LancarNFe(int aIDVenda, int aIDCaixa)
{
    const TLancamentoNFe& gancho = LancamentoNFe();
    if (!gancho)
        return TResultado::SemRegra;
    TransactionGuard guarda(FConexao.FDTransacao);
    // The sale's row first, as every writer of a sale takes it: a second attachment posting the
    // same sale waits here, then finds its movement.
    Query trava(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(ID_CAIXA, 0), EMPRESA FROM VENDAS WHERE CODIGO = :V "
                                                   "WITH LOCK"));
    trava.param(QStringLiteral("V")).setInteger(aIDVenda);
    TOrdemTravas::NomeandoVenda(aIDVenda, [&] { trava.open(); });
    if (trava.eof())
        return TResultado::Inexistente;
    const int caixaDaVenda = trava.field(0).asInteger();
    const int empresa = trava.field(1).asInteger();
    trava.close();
    Query espera(FConexao.DBConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"));
    espera.param(QStringLiteral("V")).setInteger(aIDVenda);
    espera.open();
    if (espera.field(0).asInteger() == 0)
        return TResultado::JaLancada;
    espera.close();
    Connection& c = FConexao.DBConexao;
    int caixa = 0;
    if (TTravaCaixa::TravarAberto(c, nullptr, caixaDaVenda, empresa))
        caixa = caixaDaVenda;
    else if (TTravaCaixa::TravarAberto(c, nullptr, aIDCaixa, empresa))
        caixa = aIDCaixa;
    else
        caixa = TTravaCaixa::TravarAbertoDoUsuario(c, nullptr, empresa, usuarioAtivo(),
                                                   SessaoEmpresa && SessaoEmpresa->TerminalSelecionado()
                                                       ? SessaoEmpresa->TerminalAtual().NOME
                                                       : QString(),
                                                   0);
    if (caixa <= 0)
        return TResultado::SemCaixa;
    if (caixa != caixaDaVenda) {
        Query mover(c, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :A WHERE CODIGO = :V"));
        mover.param(QStringLiteral("A")).setInteger(caixa);
        mover.param(QStringLiteral("V")).setInteger(aIDVenda);
        mover.execute();
    }
    if (!gancho(FConexao, aIDVenda, caixa))
        return TResultado::Inexistente;
    Checkpoint::reach(QStringLiteral("aguardando.nfe.antes_commit"));
    guarda.commit();
    return TResultado::Lancada;
}

TVendasAguardandoCaixa::TResultado TVendasAguardandoCaixa::Estornar(int aIDVenda, int aIDCaixa)
{
    // A cancellation's stock, order and titles come first, in their own commit, and need no
    // register: they are done even when the money must wait.
    const bool concluiu = TCancelamentoRegistrado::Concluir(aIDVenda);
    // A second attachment finishing the same reversal: this one waits on the sale's row, then
    // reads it again and finds the waiting row gone.
    TResultado r = TResultado::JaLancada;
    (void)retryOnConflict(FConexao.DBConexao, [&] {
        r = EstornarUmaVez(aIDVenda, aIDCaixa);
        return true;
    });
    // A denial of a sale that received no money ends in that step, its waiting row with it: done
    // now, not found done.
    if (concluiu && r == TResultado::JaLancada)
        r = TResultado::Lancada;
    return r;
}

TVendasAguardandoCaixa::TResultado TVendasAguardandoCaixa::EstornarUmaVez(int aIDVenda, int aIDCaixa)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // The sale's row first, as every writer of a sale and of what hangs off it takes it, then the
    // waiting row: a second attachment reversing the same sale waits here, is told of the conflict
    // once the first commits, and reads again to find the waiting row gone and write nothing.
    (void)TOrdemTravas::TravarVenda(FConexao.DBConexao, nullptr, aIDVenda);
    Query espera(FConexao.DBConexao, QStringLiteral("DELETE FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"));
    espera.param(QStringLiteral("V")).setInteger(aIDVenda);
    espera.execute();
    if (espera.rowsAffected() != 1)
        return TResultado::JaLancada;
    try {
        TCancelamentoFinanceiroVenda::Aplicar(aIDVenda, aIDCaixa);
    } catch (const TCaixaFechado&) {
        // Cash to hand back and no register of the user open: the row stays, the guard rolls back.
        return TResultado::SemCaixa;
    }
    Checkpoint::reach(QStringLiteral("aguardando.estorno.antes_commit"));
    guarda.commit();
    return TResultado::Lancada;
}

TVendasAguardandoCaixa::TResultado TVendasAguardandoCaixa::LancarVenda(const TVenda& aVenda, int aIDCaixa)
{
    if (aVenda.Estorno)
        return Estornar(aVenda.CODIGO, aIDCaixa);
    if (aVenda.TIPO_NF == u"NFE") {
        // A second attachment posting the same NF-e (F10 on two computers, F10 beside an opening)
        // waits on the sale's row, is told of the conflict once the first commits, and reads
        // again to find it posted.
        TResultado r = TResultado::JaLancada;
        (void)retryOnConflict(FConexao.DBConexao, [&] {
            r = LancarNFe(aVenda.CODIGO, aIDCaixa);
            return true;
        });
        return r;
    }
    // The counter's sales post by the counter's own final transaction, as their origin says.
    TConclusaoVenda conclusao(FConexao);
    const bool fiscal = aVenda.TIPO_NF == u"NFCE";
    conclusao.Registro.DefinirDaSessao(fiscal ? QStringLiteral("NFCE") : QStringLiteral("PDV"), fiscal);
    switch (conclusao.Finalizar(aVenda.CODIGO, aIDCaixa)) {
    case TConclusaoVenda::TFinal::Concluida:
        return TResultado::Lancada;
    case TConclusaoVenda::TFinal::JaConcluida:
        return TResultado::JaLancada;
    case TConclusaoVenda::TFinal::Aguardando:
        return TResultado::SemCaixa;
    case TConclusaoVenda::TFinal::Inexistente:
        break;
    }
    return TResultado::Inexistente;
}

TVendasAguardandoCaixa::TBalanco TVendasAguardandoCaixa::LancarTodas(const QList<TVenda>& aVendas, int aIDCaixa)
{
    TBalanco b;
    const QDate hoje = Clock::today();
    for (const TVenda& v : aVendas) {
        if (!Recente(v, hoje)) {
            b.Antigas << v.CODIGO;
            logar(QStringLiteral("PDV_VENDA_AGUARDANDO_CAIXA"),
                  QStringLiteral("A venda %1 de %2 aguarda caixa (%3) há mais de %4 dias e o pagamento dela não é "
                                 "lançado num caixa aberto agora. O escritório decide na lista de NFC-e (aba "
                                 "\"Aguardando Caixa\") ou, uma NF-e, na lista de NF-e (\"Lançar no Caixa | F10\").")
                      .arg(v.CODIGO)
                      .arg(v.EMISSAO.toString(QStringLiteral("dd/MM/yyyy")))
                      .arg(PorQueAguarda(v))
                      .arg(DiasRecentes),
                  TNivelLog::nlWarn);
            continue;
        }
        try {
            const TResultado r = LancarVenda(v, aIDCaixa);
            if (r == TResultado::Lancada) {
                b.Lancadas << v.CODIGO;
                if (v.Estorno) {
                    (v.Cancelada ? b.Canceladas : b.Estornadas) << v.CODIGO;
                    if (const QString texto = TextoEstorno(v.CODIGO); !texto.isEmpty())
                        b.TextosEstorno << QStringLiteral("Venda %1: %2").arg(v.CODIGO).arg(texto);
                }
                Query q(FConexao.DBConexao, QStringLiteral("SELECT ID_CAIXA FROM VENDAS WHERE CODIGO = :V"));
                q.param(QStringLiteral("V")).setInteger(v.CODIGO);
                q.open();
                logar(QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
                      (v.Estorno ? (v.Cancelada ? QStringLiteral("Estorno da venda cancelada %1 lançado (caixa %2).")
                                                : QStringLiteral("Estorno da venda denegada %1 lançado (caixa %2)."))
                                 : QStringLiteral("Pagamentos da venda %1 lançados no caixa %2."))
                          .arg(v.CODIGO)
                          .arg(q.field(0).asInteger()),
                      TNivelLog::nlWarn);
            } else if (r != TResultado::JaLancada && r != TResultado::Inexistente) {
                b.Pendentes << v.CODIGO;
            }
        } catch (const std::exception& e) {
            // Another attachment holding the sale, or a refused row: that sale waits for the next
            // opening or recovery, the others go on.
            b.Pendentes << v.CODIGO;
            logar(QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
                  QStringLiteral("Falha ao lançar os pagamentos da venda %1: %2").arg(v.CODIGO).arg(TClassificacaoErro::Mensagem(e)),
                  TNivelLog::nlError);
        }
    }
    return b;
}

TVendasAguardandoCaixa::TBalanco TVendasAguardandoCaixa::LancarDoUsuario(int aUsuario, int aIDCaixa)
{
    try {
        if (aUsuario <= 0)
            return {};
        return LancarTodas(Listar(empresaAtiva(), aUsuario), aIDCaixa);
    } catch (const std::exception& e) {
        logar(QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
              QStringLiteral("Falha ao procurar as vendas que aguardam caixa: ") + TClassificacaoErro::Mensagem(e),
              TNivelLog::nlError);
        return {};
    }
}

TVendasAguardandoCaixa::TBalanco TVendasAguardandoCaixa::LancarDoCaixa(int aIDCaixa)
{
    try {
        if (aIDCaixa <= 0)
            return {};
        QList<TVenda> vendas = Listar(empresaAtiva(), 0, aIDCaixa);
        // Only while it is open: a closed register takes nothing, and its sales are its user's.
        vendas.removeIf([](const TVenda& v) { return !v.CaixaAberto; });
        return LancarTodas(vendas, aIDCaixa);
    } catch (const std::exception& e) {
        logar(QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
              QStringLiteral("Falha ao procurar as vendas que aguardam caixa: ") + TClassificacaoErro::Mensagem(e),
              TNivelLog::nlError);
        return {};
    }
}

TVendasAguardandoCaixa::TResultado TVendasAguardandoCaixa::Lancar(int aIDVenda, int aIDCaixa)
{
    Query q(FConexao.DBConexao, ColunasVenda() + QStringLiteral("WHERE W.CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    if (q.eof())
        return TResultado::JaLancada;
    const TVenda v = daLinha(q);
    q.close();
    const TResultado r = LancarVenda(v, aIDCaixa);
    if (r == TResultado::Lancada)
        logar(QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
              (v.Estorno ? (v.Cancelada ? QStringLiteral("Estorno da venda cancelada %1 lançado no caixa %2 pelo escritório.")
                                        : QStringLiteral("Estorno da venda denegada %1 lançado no caixa %2 pelo escritório."))
                         : QStringLiteral("Pagamentos da venda %1 lançados no caixa %2 pelo escritório."))
                  .arg(aIDVenda)
                  .arg(aIDCaixa),
              TNivelLog::nlWarn);
    return r;
}

int TVendasAguardandoCaixa::CaixaAbertoDoUsuario(int aEmpresa) const
{
    // The user's register open now, this terminal's first; the posting locks it again.
    Query q(FConexao.DBConexao, QStringLiteral("SELECT ID FROM CAIXA WHERE EMPRESA = :EMPRESA AND ID_USUARIO = :USUARIO "
                                               "AND STATUS = 'ABERTO' ORDER BY IIF(NOME_TERMINAL = :TERMINAL, 0, 1), "
                                               "DATA_ABRE_CAIXA DESC, ID DESC"));
    q.param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
    q.param(QStringLiteral("USUARIO")).setInteger(usuarioAtivo());
    q.param(QStringLiteral("TERMINAL")).setString(
        SessaoEmpresa && SessaoEmpresa->TerminalSelecionado() ? SessaoEmpresa->TerminalAtual().NOME : QString());
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

QString TVendasAguardandoCaixa::PorQueAguarda(const TVenda& aVenda)
{
    // An NF-e issued with no register of its user open names none.
    return aVenda.ID_CAIXA > 0 ? QStringLiteral("o caixa %1 fechou").arg(aVenda.ID_CAIXA)
                               : QStringLiteral("emitida sem caixa aberto");
}

QString TVendasAguardandoCaixa::Pergunta(const TVenda& aVenda, int aIDCaixa) const
{
    if (!aVenda.Estorno)
        return QStringLiteral("O pagamento da venda %1 de %2 aguarda caixa (%3).\r"
                              "Lançá-lo no caixa %4, aberto agora?")
            .arg(aVenda.CODIGO)
            .arg(aVenda.EMISSAO.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(PorQueAguarda(aVenda))
            .arg(aIDCaixa);
    const Currency dinheiro = TCancelamentoFinanceiroVenda::EstornoEmDinheiro(aVenda.CODIGO);
    const QString pagamento = dinheiro > Currency()
        ? QStringLiteral("R$ %1 em dinheiro, recebidos no caixa %2, já fechado").arg(FormatFloat(u"#,##0.00", dinheiro)).arg(aVenda.ID_CAIXA)
        : aVenda.CaixaAberto
        ? QStringLiteral("o pagamento recebido no caixa %1, ainda aberto, deixa de contar nele").arg(aVenda.ID_CAIXA)
        : QStringLiteral("nenhum dinheiro a devolver de um caixa");
    // A cancellation whose stock, titles or order still wait (its finishing step failed) is told so.
    if (aVenda.Cancelada && dinheiro <= Currency() && TCancelamentoRegistrado::PassosPendentes(aVenda.CODIGO))
        return QStringLiteral("A venda %1 foi cancelada na SEFAZ em %2 e o restante do seu cancelamento (estoque, títulos, "
                              "pedido e estorno) aguarda (%3).\rConcluí-lo agora?")
            .arg(aVenda.CODIGO)
            .arg(aVenda.EMISSAO.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(pagamento);
    const QString texto = QStringLiteral("A venda %1 foi %2 em %3 e o estorno do seu pagamento aguarda caixa (%4).\r")
                              .arg(aVenda.CODIGO)
                              .arg(aVenda.Cancelada ? QStringLiteral("cancelada na SEFAZ") : QStringLiteral("denegada pela SEFAZ"))
                              .arg(aVenda.EMISSAO.toString(QStringLiteral("dd/MM/yyyy")))
                              .arg(pagamento);
    // The user has no register open: only what needs none is offered.
    if (aIDCaixa <= 0)
        return texto + QStringLiteral("Concluir o estorno agora, sem caixa? Nenhum dinheiro sai de um caixa.");
    return texto + QStringLiteral("Lançar o estorno no caixa %1, aberto agora?").arg(aIDCaixa);
}

QString TVendasAguardandoCaixa::TextoEstorno(int aIDVenda) const
{
    const auto valor = [](const Query& q, int i) { return FormatFloat(u"#,##0.00", q.field(i).asCurrency()); };
    QStringList t;
    // The cash handed back, by the register it left.
    Query dinheiro(FConexao.DBConexao, QStringLiteral("SELECT ID_CAIXA, SUM(COALESCE(VLR_DEBITO, 0)) FROM CAIXA_MOVIMENTO "
                                                      "WHERE ID_VENDA = :V AND TIPO_MOVIMENTO = 'ESTORNO VENDA' "
                                                      "GROUP BY ID_CAIXA ORDER BY ID_CAIXA"));
    dinheiro.param(QStringLiteral("V")).setInteger(aIDVenda);
    for (dinheiro.open(); !dinheiro.eof(); dinheiro.next())
        t << QStringLiteral("R$ %1 em dinheiro saíram do caixa %2.").arg(valor(dinheiro, 1)).arg(dinheiro.field(0).asInteger());
    // The sale's own receipts a register still open stopped counting. An older sale's down
    // payment, written there by the cancellation already out of force, was never counted apart:
    // its register counted it inside the sale's store credit, told here, and the line below says
    // where its cash is.
    Query abertos(FConexao.DBConexao, QStringLiteral(
        "SELECT ID_CAIXA, SUM(IIF(DC = 'CREDITO', COALESCE(VLR_CREDITO, 0), -COALESCE(VLR_DEBITO, 0))) FROM CAIXA_MOVIMENTO "
        "WHERE ID_VENDA = :V AND ESTORNADO = 'SIM' AND TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO VENDA' "
        "AND NOT (COALESCE(TIPO_MOVIMENTO, '') = 'ENTRADA A PRAZO' AND COALESCE(HISTORICO, '') STARTING WITH :ANTIGA) "
        "GROUP BY ID_CAIXA ORDER BY ID_CAIXA"));
    abertos.param(QStringLiteral("V")).setInteger(aIDVenda);
    abertos.param(QStringLiteral("ANTIGA")).setString(TCancelamentoFinanceiroVenda::HistoricoEntradaAntiga());
    for (abertos.open(); !abertos.eof(); abertos.next())
        t << QStringLiteral("R$ %1 recebidos no caixa %2 deixaram de contar nele.").arg(valor(abertos, 1)).arg(abertos.field(0).asInteger());
    // The PIX that left the bank account it reached.
    Query pix(FConexao.DBConexao, QStringLiteral("SELECT CTA_CORRENTE, SUM(COALESCE(VLR_DEBITO, 0)) FROM CONTA_CORRENTE_MOVIMENTO "
                                                 "WHERE ID_VENDA = :V AND DC = 'DEBITO' GROUP BY CTA_CORRENTE "
                                                 "ORDER BY CTA_CORRENTE"));
    pix.param(QStringLiteral("V")).setInteger(aIDVenda);
    for (pix.open(); !pix.eof(); pix.next())
        t << QStringLiteral("R$ %1 de PIX saíram da conta %2.").arg(valor(pix, 1)).arg(pix.field(0).asInteger());
    // An older sale's cash down payment, still in its register's drawer.
    if (const QString entrada = TCancelamentoFinanceiroVenda::AvisoEntradaAntiga(aIDVenda); !entrada.isEmpty())
        t << entrada;
    return t.join(u' ');
}

TVendasAguardandoCaixa::TResultado TVendasAguardandoCaixa::OferecerEstorno(int aIDVenda, const QString& aTitulo)
{
    Query q(FConexao.DBConexao, ColunasVenda() + QStringLiteral("WHERE W.CODIGO = :V AND W.ESTORNO = 'SIM'"));
    q.param(QStringLiteral("V")).setInteger(aIDVenda);
    q.open();
    if (q.eof())
        return TResultado::JaLancada;
    const TVenda venda = daLinha(q);
    q.close();
    Query empresa(FConexao.DBConexao, QStringLiteral("SELECT EMPRESA FROM VENDAS WHERE CODIGO = :V"));
    empresa.param(QStringLiteral("V")).setInteger(aIDVenda);
    empresa.open();
    const int idEmpresa = empresa.field(0).asInteger();
    empresa.close();
    // Cash to hand back leaves the user's register open now; a refund that only takes the sale's
    // receipts out of its own register, still open, is handed back there.
    const bool dinheiro = TCancelamentoFinanceiroVenda::EstornoEmDinheiro(aIDVenda) > Currency();
    const int caixa = !dinheiro && venda.CaixaAberto ? venda.ID_CAIXA : CaixaAbertoDoUsuario(idEmpresa);
    if (caixa <= 0)
        return TResultado::SemCaixa;
    if (!TSistemaMensagens::Perguntar(Pergunta(venda, caixa), aTitulo))
        return TResultado::Recusada;
    const TResultado r = Lancar(aIDVenda, caixa);
    if (r == TResultado::Lancada)
        TSistemaMensagens::Informar(QStringLiteral("Estorno da venda %1 lançado no caixa %2. %3")
                                        .arg(aIDVenda)
                                        .arg(caixa)
                                        .arg(TextoEstorno(aIDVenda))
                                        .trimmed(),
                                    aTitulo);
    return r;
}

bool TVendasAguardandoCaixa::LancarPeloEscritorio(int aEmpresa, int aIDVenda, const QString& aTitulo)
{
    const QList<TVenda> vendas = Listar(aEmpresa, 0);
    const auto venda = std::find_if(vendas.begin(), vendas.end(), [aIDVenda](const TVenda& v) { return v.CODIGO == aIDVenda; });
    if (venda == vendas.end()) {
        TSistemaMensagens::Informar(QStringLiteral("O pagamento da venda %1 não aguarda caixa.").arg(aIDVenda), aTitulo);
        return false;
    }
    const int caixa = CaixaAbertoDoUsuario(aEmpresa);
    if (caixa <= 0) {
        // No register to hand cash back from: what needs none is done now, once (a cancellation's
        // stock, titles and order, the movements of the sale's register while it is open); cash a
        // closed register counted waits for a register.
        // Asked as F9/F10 ask when that would finish it: nothing is handed back nor stops counting
        // unless the user says so. With cash to hand back only the steps that need no register run.
        const bool semDinheiro = venda->Estorno && TCancelamentoFinanceiroVenda::EstornoEmDinheiro(aIDVenda) <= Currency();
        const bool denegacao = venda->Estorno && TDenegacaoRegistrada::AConcluir(FConexao.DBConexao, aIDVenda);
        if (semDinheiro && !TSistemaMensagens::Perguntar(Pergunta(*venda, 0), aTitulo))
            return false;
        if (venda->Estorno && Estornar(aIDVenda, 0) == TResultado::Lancada) {
            logar(QStringLiteral("PDV_POSTAGEM_RECUPERADA"),
                  QStringLiteral("Estorno da venda %1 concluído pelo escritório sem caixa: nenhum dinheiro a devolver.")
                      .arg(aIDVenda),
                  TNivelLog::nlWarn);
            TSistemaMensagens::Informar(QStringLiteral("Estorno da venda %1 concluído: nenhum dinheiro a devolver de um "
                                                       "caixa. %2")
                                            .arg(aIDVenda)
                                            .arg((denegacao ? TDenegacaoRegistrada::TextoConcluida(aIDVenda) + u' '
                                                            : QString())
                                                 + TextoEstorno(aIDVenda))
                                            .trimmed(),
                                        aTitulo);
            return true;
        }
        TSistemaMensagens::Avisar(QStringLiteral("Abra um caixa para lançar nele o pagamento da venda %1.").arg(aIDVenda),
                                  aTitulo);
        return false;
    }
    if (!TSistemaMensagens::Perguntar(Pergunta(*venda, caixa), aTitulo))
        return false;
    // A denial whose stock and order still wait: what its step did is told, not a posting.
    const bool denegacao = venda->Estorno && TDenegacaoRegistrada::AConcluir(FConexao.DBConexao, aIDVenda);
    switch (Lancar(aIDVenda, caixa)) {
    case TResultado::Lancada:
        if (denegacao && TextoEstorno(aIDVenda).isEmpty()) {
            TSistemaMensagens::Informar(TDenegacaoRegistrada::TextoConcluida(aIDVenda), aTitulo);
            return true;
        }
        TSistemaMensagens::Informar(venda->Estorno
                                        ? (denegacao ? TDenegacaoRegistrada::TextoConcluida(aIDVenda) + u' ' : QString())
                                              + QStringLiteral("Estorno da venda %1 lançado no caixa %2. %3")
                                                    .arg(aIDVenda)
                                                    .arg(caixa)
                                                    .arg(TextoEstorno(aIDVenda))
                                                    .trimmed()
                                        : QStringLiteral("Pagamento da venda %1 lançado no caixa %2.").arg(aIDVenda).arg(caixa),
                                    aTitulo);
        return true;
    case TResultado::SemRegra:
        TSistemaMensagens::Avisar(QStringLiteral("Não há regra de lançamento instalada para a NF-e da venda %1: ela "
                                                 "continua aguardando caixa.")
                                      .arg(aIDVenda),
                                  aTitulo);
        return false;
    case TResultado::SemCaixa:
        TSistemaMensagens::Avisar(TTravaCaixa::TextoFechado(caixa), aTitulo);
        return false;
    default:
        TSistemaMensagens::Informar(QStringLiteral("O pagamento da venda %1 não aguarda caixa.").arg(aIDVenda), aTitulo);
        return false;
    }
}

QString TVendasAguardandoCaixa::Resumo(const TBalanco& aBalanco)
{
    QStringList t;
    QList<int> pagamentos = aBalanco.Lancadas;
    pagamentos.removeIf([&aBalanco](int v) { return aBalanco.Estornadas.contains(v) || aBalanco.Canceladas.contains(v); });
    if (!pagamentos.isEmpty())
        t << QStringLiteral("Pagamentos que aguardavam caixa lançados agora (vendas %1).").arg(lista(pagamentos));
    if (!aBalanco.Estornadas.isEmpty())
        t << QStringLiteral("Estornos de vendas denegadas pela SEFAZ que aguardavam caixa lançados agora (vendas %1).")
                 .arg(lista(aBalanco.Estornadas));
    if (!aBalanco.Canceladas.isEmpty())
        t << QStringLiteral("Estornos de vendas canceladas na SEFAZ que aguardavam caixa lançados agora (vendas %1).")
                 .arg(lista(aBalanco.Canceladas));
    t << aBalanco.TextosEstorno;
    if (!aBalanco.Antigas.isEmpty())
        t << QStringLiteral("As vendas %1 aguardam caixa há mais de %2 dias e não foram lançadas neste caixa: o "
                            "escritório decide por elas na lista de NFC-e (aba \"Aguardando Caixa\") ou, as NF-e, na "
                            "lista de NF-e (\"Lançar no Caixa | F10\").")
                 .arg(lista(aBalanco.Antigas))
                 .arg(DiasRecentes);
    return t.join(QStringLiteral("\r\n"));
}
