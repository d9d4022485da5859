#include "core/caixa/TCancelamentoFinanceiroVenda.h"

#include <QList>
#include <QStringList>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TOrdemTravas.h"
#include "core/caixa/TTravaCaixa.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Currency.h"

namespace {

int usuario() { return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0; }

QString terminal()
{
    return SessaoEmpresa && SessaoEmpresa->TerminalSelecionado() ? SessaoEmpresa->TerminalAtual().NOME : QString();
}

// The sale's company, number and customer, as its refund names them.
struct TVendaEstorno
{
    int Empresa = 0;
    int Numero = 0;
    int Cliente = 0;
};

TVendaEstorno lerVenda(Connection& conexao, int venda)
{
    Query q(conexao, QStringLiteral("SELECT EMPRESA, COALESCE(NUMERO_NOTAFISCAL, 0), COALESCE(ID_CLIENTE, 0) FROM VENDAS "
                                    "WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    if (q.eof())
        return {};
    return {q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger()};
}

// The register a refund's cash would leave, as TTravaCaixa::TravarAbertoDoUsuario picks it, read
// without a lock: it is locked with the sale's registers, in one ascending pass, and used only
// when that lock found it open (caixaDoEstornoTravado).
int caixaDoEstorno(Connection& conexao, int venda, int preferido)
{
    Query q(conexao, QStringLiteral(
        "SELECT FIRST 1 C.ID FROM CAIXA C JOIN VENDAS V ON V.EMPRESA = C.EMPRESA\n"
        "WHERE V.CODIGO = :VENDA AND C.STATUS = 'ABERTO' AND (C.ID = :PREFERIDO OR C.ID_USUARIO = :USUARIO)\n"
        "ORDER BY IIF(C.ID = :PREFERIDO, 0, 1), IIF(C.NOME_TERMINAL = :TERMINAL, 0, 1), C.DATA_ABRE_CAIXA DESC, C.ID DESC"));
    q.param(QStringLiteral("VENDA")).setInteger(venda);
    q.param(QStringLiteral("PREFERIDO")).setInteger(preferido);
    q.param(QStringLiteral("USUARIO")).setInteger(usuario());
    q.param(QStringLiteral("TERMINAL")).setString(terminal());
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

// The register the refund's cash leaves, locked, after the ascending pass that took the sale's
// registers (ATravados, ascending, those it found open) and AEscolhido: AEscolhido when that pass
// found it open. Picked before its lock, it may have closed meanwhile (another terminal closed it,
// and perhaps opened the user another one): the pick is read again now, and taken when this
// transaction already holds it open, or when its ID comes after every register held, so the
// registers are still taken in ascending order; else the cancellation is told to run again,
// nothing written (a lock conflict, named as TOrdemTravas names it). 0 when the user has no
// register open.
int caixaDoEstornoTravado(Connection& conexao, int venda, int preferido, int empresa, int escolhido,
                          const QList<int>& travados)
{
    if (escolhido > 0 && TTravaCaixa::TravarAberto(conexao, nullptr, escolhido, empresa))
        return escolhido; // held since the pass: locking it again waits for nothing
    const int agora = caixaDoEstorno(conexao, venda, preferido);
    if (agora <= 0)
        return 0;
    if (travados.contains(agora))
        return agora;
    if (!travados.isEmpty() && agora <= travados.last()) {
        const QString texto = QStringLiteral("Outro terminal está gravando o caixa %1; tente de novo.").arg(agora);
        throw DbError(texto, DbError::Meaning::RecordInUse).withUserText(texto);
    }
    return TTravaCaixa::TravarAberto(conexao, nullptr, agora, empresa) ? agora : 0;
}

} // namespace

Currency TCancelamentoFinanceiroVenda::EstornoEmDinheiro(int AIdVenda)
{
    // The cash a closed register counted for the sale, less the cash already handed back for it:
    // a register still open gives its movements up instead (Aplicar marks them).
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO', COALESCE(M.VLR_CREDITO, 0), -COALESCE(M.VLR_DEBITO, 0))), 0)\n"
        "FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = :VENDA AND M.ESPECIE = 'DINHEIRO'\n"
        "  AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM' AND COALESCE(M.STATUS_MOVIMENTO, 'ATIVO') = 'ATIVO'\n"
        "  AND (M.TIPO_MOVIMENTO = 'ESTORNO VENDA'\n"
        "    OR NOT EXISTS (SELECT 1 FROM CAIXA C WHERE C.ID = M.ID_CAIXA AND C.STATUS = 'ABERTO'))"));
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    q.open();
    // An older sale's down payment, its register closed: that drawer kept the cash without counting it.
    const TEntradaAntiga antiga = EntradaAntiga(AIdVenda);
    const Currency valor = q.field(0).asCurrency() + (antiga.CaixaAberto ? Currency() : antiga.Valor);
    return valor > Currency() ? valor : Currency();
}

TCancelamentoFinanceiroVenda::TEntradaAntiga TCancelamentoFinanceiroVenda::EntradaAntiga(int AIdVenda)
{
    // A sale an older version posted carries its store credit whole in one 'PRAZO' movement, with
    // no "ENTRADA A PRAZO" of its own, although its down payment was cash handed over at the
    // counter and kept in that register's drawer. The title: received with the sale (no
    // settlement of its own), or already cancelled with it (its note; the cancellation zeroes what
    // it received, so its value is read).
    TEntradaAntiga entrada;
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT FIRST 1 P.ID_CAIXA, IIF(C.STATUS = 'ABERTO', 1, 0),\n"
        "  (SELECT COALESCE(SUM(R.VALOR), 0) FROM FIN_CTARECEBER R\n"
        "   WHERE R.IDVENDA = :VENDA AND R.ESPECIE = 'CREDITOLOJA' AND COALESCE(R.COMPLEMENTAR, 'NAO') <> 'SIM'\n"
        "     AND NULLIF(TRIM(R.BANCO_CAIXA), '') IS NULL\n"
        "     AND ((R.QUITADO = 'SIM' AND R.VALOR_PAGO > 0 AND (R.DATA_PAGTO IS NULL OR R.DATA_PAGTO = R.DATA))\n"
        "       OR (R.QUITADO = 'CENCELADO' AND R.OBSERVACAO CONTAINING ' - ENTRADA CANCELADA COM A VENDA'))\n"
        "     AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO X WHERE X.ID_CTARECEBER = R.CODIGO)\n"
        "     AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO B WHERE B.ID_CTARECEBER = R.CODIGO))\n"
        "FROM CAIXA_MOVIMENTO P LEFT JOIN CAIXA C ON C.ID = P.ID_CAIXA\n"
        "WHERE P.ID_VENDA = :VENDA AND P.ESPECIE = 'PRAZO' AND P.DC = 'CREDITO'\n"
        "  AND NOT EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO E WHERE E.ID_VENDA = :VENDA\n"
        "    AND E.TIPO_MOVIMENTO = 'ENTRADA A PRAZO')\n"
        "ORDER BY P.CODIGO"));
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    q.open();
    if (q.eof())
        return entrada;
    entrada.Caixa = q.field(0).asInteger();
    entrada.CaixaAberto = q.field(1).asInteger() == 1;
    entrada.Valor = q.field(2).asCurrency().arredondarABNT(2);
    if (!(entrada.Valor > Currency()))
        return {};
    return entrada;
}

namespace {

QString textoEntradaAntiga(const QString& AValor, int ACaixa)
{
    return QStringLiteral("A entrada de R$ %1, paga em dinheiro com a venda, está na gaveta do caixa %2: devolva-a ao "
                          "cliente.")
        .arg(AValor)
        .arg(ACaixa);
}

} // namespace

QString TCancelamentoFinanceiroVenda::AvisoDevolucao(int AIdVenda)
{
    // Read from what the cancellation committed: the cash a closed register counted, handed back
    // from a register open now ('ESTORNO VENDA'), and an older sale's down payment written into
    // its register still open, as its cash and out of force with the sale (HistoricoEntradaAntiga).
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT TRIM(M.TIPO_MOVIMENTO), MAX(M.ID_CAIXA), SUM(COALESCE(M.VLR_DEBITO, 0) + COALESCE(M.VLR_CREDITO, 0))\n"
        "FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = :VENDA AND M.ESPECIE = 'DINHEIRO'\n"
        "  AND ((M.TIPO_MOVIMENTO = 'ESTORNO VENDA' AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM')\n"
        "    OR (M.TIPO_MOVIMENTO = 'ENTRADA A PRAZO' AND M.HISTORICO STARTING WITH :ANTIGA))\n"
        "GROUP BY TRIM(M.TIPO_MOVIMENTO) ORDER BY 1 DESC"));
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    q.param(QStringLiteral("ANTIGA")).setString(HistoricoEntradaAntiga());
    QStringList linhas;
    for (q.open(); !q.eof(); q.next()) {
        const QString valor = FormatFloat(u"#,##0.00", q.field(2).asCurrency());
        const int caixa = q.field(1).asInteger();
        linhas << (q.field(0).asString() == u"ESTORNO VENDA"
                       ? QStringLiteral("O estorno de R$ %1 em dinheiro, recebidos num caixa já fechado, saiu do caixa %2.")
                             .arg(valor)
                             .arg(caixa)
                       : textoEntradaAntiga(valor, caixa));
    }
    return linhas.join(QStringLiteral("\r\n"));
}

QString TCancelamentoFinanceiroVenda::AvisoEntradaAntiga(int AIdVenda)
{
    // Only the older sale's down payment: the refunds that wait for a register tell the rest.
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT MAX(M.ID_CAIXA), SUM(COALESCE(M.VLR_CREDITO, 0)) FROM CAIXA_MOVIMENTO M\n"
        "WHERE M.ID_VENDA = :VENDA AND M.ESPECIE = 'DINHEIRO' AND M.TIPO_MOVIMENTO = 'ENTRADA A PRAZO'\n"
        "  AND M.HISTORICO STARTING WITH :ANTIGA"));
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    q.param(QStringLiteral("ANTIGA")).setString(HistoricoEntradaAntiga());
    q.open();
    if (q.eof() || q.field(0).isNull())
        return {};
    return textoEntradaAntiga(FormatFloat(u"#,##0.00", q.field(1).asCurrency()), q.field(0).asInteger());
}

QString TCancelamentoFinanceiroVenda::HistoricoEntradaAntiga() { return QStringLiteral("ENTRADA A PRAZO | RECEBIDA COM A VENDA"); }

QString TCancelamentoFinanceiroVenda::MensagemSemCaixa(int AIdVenda, Currency AValor)
{
    return QStringLiteral("A venda %1 recebeu R$ %2 em dinheiro num caixa já fechado: o estorno sai do seu caixa "
                          "aberto.\r\nAbra um caixa antes de cancelar a venda. Nada foi cancelado.")
        .arg(AIdVenda)
        .arg(FormatFloat(u"#,##0.00", AValor));
}

QString TCancelamentoFinanceiroVenda::RecusaSemCaixa(int AIdVenda)
{
    const Currency valor = EstornoEmDinheiro(AIdVenda);
    if (valor <= Currency())
        return {};
    Query q(ConexaoDoPrograma(), QStringLiteral("SELECT FIRST 1 C.ID FROM CAIXA C JOIN VENDAS V ON V.EMPRESA = C.EMPRESA "
                                                "WHERE V.CODIGO = :VENDA AND C.ID_USUARIO = :USUARIO "
                                                "AND C.STATUS = 'ABERTO'"));
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    q.param(QStringLiteral("USUARIO")).setInteger(usuario());
    q.open();
    return q.eof() ? MensagemSemCaixa(AIdVenda, valor) : QString();
}

void TCancelamentoFinanceiroVenda::CancelarTitulos(Connection& AConexao, int AIdVenda)
{
    Query q(AConexao, QStringLiteral("EXECUTE PROCEDURE SP_TITULOS_VENDA_ENCERRADA(:VENDA, :DATA)"));
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(Clock::today()));
    q.execute();
}

void TCancelamentoFinanceiroVenda::DescartarCartoesAbertos(Connection& AConexao, int AIdVenda)
{
    // A card receivable still open will never be paid by the card company; a settled one was.
    Query cartoes(AConexao, QStringLiteral("DELETE FROM FIN_CARTAO WHERE IDVENDA = :VENDA "
                                           "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"));
    cartoes.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    cartoes.execute();
}

void TCancelamentoFinanceiroVenda::Aplicar(int AIdVenda, int AIDCaixa)
{
    if (AIdVenda <= 0)
        return;
    Connection& conexao = ConexaoDoPrograma();
    TransactionGuard guarda(conexao);
    // The one order of locks: the sale, its order and titles and card rows, then the registers
    // and the bank accounts below (already held when the caller's cancellation took them).
    (void)TOrdemTravas::TravarVenda(conexao, nullptr, AIdVenda);
    TOrdemTravas::TravarDaVenda(conexao, nullptr, AIdVenda, false);
    // Open receivables become cancelled ('CENCELADO', reason 999) as an NF-e's always did.
    TUtilitarios::CencelaParcela(AIdVenda);

    DescartarCartoesAbertos(conexao, AIdVenda);

    // An older sale's down payment is cash its register's drawer still holds, uncounted: while
    // that register is open (locked below) it is written there as the cash it was, and leaves
    // force with the sale's other movements, so the drawer balances once it is handed back.
    // Read under the locks: a closing that ran first leaves it to the refund below.
    const TEntradaAntiga antiga = EntradaAntiga(AIdVenda);

    // The payments the sale posted (each movement names the sale) leave force; a receivable paid
    // into the register names its title, not the sale, and stays. Only in the registers locked
    // open here, the lock their closing takes: a closing under way finishes first and keeps the
    // movement it counted, whose cash is then handed back below, from a register open now.
    const int escolhido = caixaDoEstorno(conexao, AIdVenda, AIDCaixa);
    const QList<int> abertosDaVenda = TTravaCaixa::TravarAbertosDaVenda(conexao, nullptr, AIdVenda, {escolhido});
    for (const int aberto : abertosDaVenda) {
        if (antiga.CaixaAberto && antiga.Caixa == aberto) {
            const TVendaEstorno v = lerVenda(conexao, AIdVenda);
            TUtilitarios::SQLInserirControleCaixa(AIdVenda, v.Numero, v.Cliente, terminal(), usuario(),
                                                  TDateTime::fromDate(Clock::today()), Currency(), antiga.Valor,
                                                  QString(), QStringLiteral("DINHEIRO"), QStringLiteral("SIM"), 0,
                                                  QStringLiteral("ENTRADA A PRAZO"), QStringLiteral("CREDITO"),
                                                  HistoricoEntradaAntiga() + QStringLiteral(": %1").arg(AIdVenda),
                                                  0, aberto, 0);
        }
        Query caixa(conexao, QStringLiteral(
            "UPDATE CAIXA_MOVIMENTO M SET M.ESTORNADO = 'SIM', "
            "M.OBSERVACOES = LEFT(TRIM(COALESCE(M.OBSERVACOES, '') || ' VENDA CANCELADA'), 255) "
            "WHERE M.ID_VENDA = :VENDA AND M.ID_CAIXA = :CAIXA AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM' "
            "AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO VENDA'"));
        caixa.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
        caixa.param(QStringLiteral("CAIXA")).setInteger(aberto);
        caixa.execute();
    }

    // The cash a closed register counted is handed back from the user's register open now, as a
    // debit there: the drawer it leaves closes without a difference. Locked until the commit; none
    // open refuses the whole cancellation (the lists asked before anything was sent).
    if (const Currency estorno = EstornoEmDinheiro(AIdVenda); estorno > Currency()) {
        const TVendaEstorno v = lerVenda(conexao, AIdVenda);
        const int aberto = caixaDoEstornoTravado(conexao, AIdVenda, AIDCaixa, v.Empresa, escolhido, abertosDaVenda);
        if (aberto <= 0)
            throw TCaixaFechado(MensagemSemCaixa(AIdVenda, estorno));
        TUtilitarios::SQLInserirControleCaixa(AIdVenda, v.Numero, v.Cliente, terminal(), usuario(),
                                              TDateTime::fromDate(Clock::today()), estorno, Currency(), QString(),
                                              QStringLiteral("DINHEIRO"), QStringLiteral("SIM"), 0,
                                              QStringLiteral("ESTORNO VENDA"), QStringLiteral("DEBITO"),
                                              QStringLiteral("ESTORNO | VENDA CANCELADA: %1").arg(AIdVenda), 0, aberto, 0);
    }

    // The sale's PIX leaves the bank as its cash leaves the register: what its movements still
    // credit to each account goes out by a debit of the same account (the statement keeps both
    // lines), and the account's balance with it. Run again, nothing is left to take out.
    Query pix(conexao, QStringLiteral(
        "SELECT M.CTA_CORRENTE, MAX(M.EMPRESA), SUM(COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0))\n"
        "FROM CONTA_CORRENTE_MOVIMENTO M WHERE M.ID_VENDA = :VENDA AND M.EFETIVADO = 'SIM'\n"
        "GROUP BY M.CTA_CORRENTE HAVING SUM(COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0)) > 0"));
    pix.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    struct Estorno
    {
        int conta;
        int empresa;
        Currency valor;
    };
    QList<Estorno> estornos;
    for (pix.open(); !pix.eof(); pix.next())
        estornos.append({pix.field(0).asInteger(), pix.field(1).asInteger(), pix.field(2).asCurrency()});
    pix.close();
    // The accounts last, by ascending code.
    QList<int> contas;
    for (const Estorno& e : estornos)
        contas.append(e.conta);
    (void)TOrdemTravas::TravarContas(conexao, nullptr, contas);
    for (const Estorno& e : estornos) {
        Query debito(conexao, QStringLiteral(
            "INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DATA_VENCIMENTO, DC, VLR_CREDITO,\n"
            "  VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_VENDA, DATA_ATUALIZACAO)\n"
            "VALUES (:EMPRESA, :CONTA, CURRENT_DATE, CURRENT_DATE, 'DEBITO', 0, :VALOR, :DOCUMENTO, :HISTORICO, 'SIM',\n"
            "  EXTRACT(MONTH FROM CURRENT_DATE), EXTRACT(YEAR FROM CURRENT_DATE), :VENDA, CURRENT_TIMESTAMP)"));
        debito.param(QStringLiteral("EMPRESA")).setInteger(e.empresa);
        debito.param(QStringLiteral("CONTA")).setInteger(e.conta);
        debito.param(QStringLiteral("VALOR")).setCurrency(e.valor);
        debito.param(QStringLiteral("DOCUMENTO")).setString(QString::number(AIdVenda));
        debito.param(QStringLiteral("HISTORICO")).setString(QStringLiteral("ESTORNO PIX | VENDA CANCELADA: %1").arg(AIdVenda));
        debito.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
        debito.execute();
        Query saldo(conexao, QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = COALESCE(SALDO, 0) - :VALOR,\n"
                                            "  DATA_ATUALIZACAO = CURRENT_TIMESTAMP\n"
                                            "WHERE CODIGO = :CONTA AND EMPRESA = :EMPRESA"));
        saldo.param(QStringLiteral("VALOR")).setCurrency(e.valor);
        saldo.param(QStringLiteral("CONTA")).setInteger(e.conta);
        saldo.param(QStringLiteral("EMPRESA")).setInteger(e.empresa);
        saldo.execute();
    }
    // The down payment was paid with the sale's money: it leaves with it, as the open titles did.
    CancelarTitulos(conexao, AIdVenda);
    guarda.commit();
}
