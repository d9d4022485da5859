#include "fiscal/emissao/TPagamentoNFe.h"

#include <exception>

#include "core/TDadosEmpresa.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TTravaCaixa.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace {

// The cash-register history and the PIX history of a sale's posting.
QString HistoricoCaixa(int venda, const QString& tipoMovimento)
{
    return QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + QString::number(venda)
           + QStringLiteral(" | TIPO DE MOVIMENTAÇÃO: ") + tipoMovimento;
}

QString HistoricoPix(int venda)
{
    return QStringLiteral("ORIGEM: NFE | CÓDIGO DA VENDA: ") + QString::number(venda)
           + QStringLiteral(" | RECEBIMENTO DE PIX");
}

// Movement type and species of a cash-register posting by payment kind; empty for the others.
struct TLancamentoCaixa
{
    QString TipoMovimento;
    QString Especie;
};

TLancamentoCaixa LancamentoDoTipo(const QString& tipo)
{
    if (tipo == u"FPDINHEIRO")
        return {QStringLiteral("A VISTA"), QStringLiteral("DINHEIRO")};
    if (tipo == u"FPCARTAODEBITO")
        return {QStringLiteral("CARTÃO DÉBITO"), QStringLiteral("C-DEBITO")};
    if (tipo == u"FPCARTAOCREDITO")
        return {QStringLiteral("CARTÃO CRÉDITO"), QStringLiteral("C-CREDITO")};
    if (tipo == u"FPCHEQUE")
        return {QStringLiteral("CHEQUE"), QStringLiteral("CHEQUE")};
    return {};
}

// The sale's columns a posting reads.
struct TVendaPagamento
{
    bool Existe = false;
    int EMPRESA = 0;
    int NUMERO_NOTAFISCAL = 0;
    int ID_CLIENTE = 0;
    int ID_CAIXA = 0;
    int ID_FORMAPAGTO = 0;
    int PAGTO_AGUARDA_USUARIO = 0;
    Currency TOTAL_NF;
    QString CARTAO_TPBANDEIRA;
    QString Tipo;
};

TVendaPagamento LerVenda(TdmConexao& conexao, int venda, bool travar)
{
    Query q(conexao.DBConexao,
            QStringLiteral("SELECT EMPRESA, NUMERO_NOTAFISCAL, ID_CLIENTE, ID_CAIXA, ID_FORMAPAGTO, "
                           "PAGTO_AGUARDA_USUARIO, TOTAL_NF, CARTAO_TPBANDEIRA FROM VENDAS WHERE CODIGO = :V")
                + (travar ? QStringLiteral(" WITH LOCK") : QString()));
    q.param(QStringLiteral("V")).setInteger(venda);
    q.open();
    TVendaPagamento v;
    if (q.isEmpty())
        return v;
    v.Existe = true;
    v.EMPRESA = q.field(0).asInteger();
    v.NUMERO_NOTAFISCAL = q.field(1).asInteger();
    v.ID_CLIENTE = q.field(2).asInteger();
    v.ID_CAIXA = q.field(3).asInteger();
    v.ID_FORMAPAGTO = q.field(4).asInteger();
    v.PAGTO_AGUARDA_USUARIO = q.field(5).asInteger();
    v.TOTAL_NF = q.field(6).asCurrency();
    v.CARTAO_TPBANDEIRA = q.field(7).asString().trimmed();
    q.close();
    v.Tipo = v.ID_FORMAPAGTO > 0 ? TUtilitarios::GetTipoPagamento(v.ID_FORMAPAGTO).trimmed().toUpper() : QString();
    return v;
}

// What was posted for the sale before, read under the sale's lock.
bool JaLancada(TdmConexao& conexao, int venda)
{
    Query q(conexao.DBConexao,
            QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :CODIGO AND HISTORICO "
                           "STARTING WITH :CAIXA) + (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE HISTORICO = "
                           ":PIX) FROM RDB$DATABASE"));
    q.param(QStringLiteral("CODIGO")).setInteger(venda);
    q.param(QStringLiteral("CAIXA")).setString(HistoricoCaixa(venda, QString()));
    q.param(QStringLiteral("PIX")).setString(HistoricoPix(venda));
    q.open();
    return q.field(0).asInteger() > 0;
}

const TDadosEmpresa& Empresa()
{
    if (!SessaoEmpresa)
        throw InvalidOperationError(QStringLiteral("Empresa não selecionada."));
    return SessaoEmpresa->DadosEmpresa();
}

void MudarVenda(TdmConexao& conexao, int venda, int caixa, int aguarda)
{
    Query q(conexao.DBConexao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :CAIXA, PAGTO_AGUARDA_USUARIO = :AGUARDA "
                                              "WHERE CODIGO = :CODIGO"));
    if (caixa > 0)
        q.param(QStringLiteral("CAIXA")).setInteger(caixa);
    else
        q.param(QStringLiteral("CAIXA")).setNull();
    if (aguarda > 0)
        q.param(QStringLiteral("AGUARDA")).setInteger(aguarda);
    else
        q.param(QStringLiteral("AGUARDA")).setNull();
    q.param(QStringLiteral("CODIGO")).setInteger(venda);
    q.execute();
}

// The one register posting of a sale, into register caixa (locked open by the caller).
void LancarNoCaixa(int venda, const TVendaPagamento& v, int caixa, int usuario, const QString& terminal)
{
    const TLancamentoCaixa l = LancamentoDoTipo(v.Tipo);
    TUtilitarios::SQLInserirControleCaixa(venda, v.NUMERO_NOTAFISCAL, v.ID_CLIENTE, terminal, usuario,
                                          TDateTime::fromDate(Clock::today()), Currency(), v.TOTAL_NF,
                                          QStringLiteral("NFE"), l.Especie, QStringLiteral("SIM"),
                                          Empresa().PLA_CONTAS_VENDASPADRAO, l.TipoMovimento,
                                          QStringLiteral("CREDITO"), HistoricoCaixa(venda, l.TipoMovimento),
                                          v.CARTAO_TPBANDEIRA.toInt(), caixa, v.ID_FORMAPAGTO);
}

} // namespace

bool TPagamentoNFe::NoCaixa(const QString& ATipoPagamento)
{
    return !LancamentoDoTipo(ATipoPagamento.trimmed().toUpper()).Especie.isEmpty();
}

QString TPagamentoNFe::Especie(const QString& ATipoPagamento)
{
    return LancamentoDoTipo(ATipoPagamento.trimmed().toUpper()).Especie;
}

TPagamentoNFe::TResultado TPagamentoNFe::Lancar(TdmConexao& AConexao, int AVenda, int AUsuario, const QString& ATerminal)
{
    const TVendaPagamento v = LerVenda(AConexao, AVenda, false);
    TResultado r;
    r.CaixaDaVenda = v.ID_CAIXA;
    r.Valor = v.TOTAL_NF;
    if (!v.Existe || v.ID_FORMAPAGTO <= 0)
        return r;
    if (v.Tipo == u"FPINSTANTANEO") {
        r.Especie = QStringLiteral("PIX");
        if (JaLancada(AConexao, AVenda)) {
            r.Lancamento = TLancamento::JaLancado;
            return r;
        }
        const TDadosEmpresa& empresa = Empresa();
        TUtilitarios::SQLInserirValorBanco(TDateTime::fromDate(Clock::today()), Currency(), v.TOTAL_NF,
                                           QStringLiteral("SIM"), empresa.PLA_CONTAS_VENDASPADRAO,
                                           QStringLiteral("CREDITO"), HistoricoPix(AVenda),
                                           QString::number(v.NUMERO_NOTAFISCAL), ATerminal, empresa.PIX_IDBANCO,
                                           AUsuario, AVenda);
        r.Lancamento = TLancamento::Banco;
        return r;
    }
    r.Especie = Especie(v.Tipo);
    if (r.Especie.isEmpty())
        return r;
    if (v.PAGTO_AGUARDA_USUARIO > 0 || JaLancada(AConexao, AVenda)) {
        r.Lancamento = TLancamento::JaLancado;
        return r;
    }
    // The register the draft named may have closed and been counted since: the payment goes to
    // the user's register open now, locked until the commit, as the counter's does.
    const int caixa = TTravaCaixa::TravarAbertoDoUsuario(AConexao.DBConexao, nullptr, v.EMPRESA, AUsuario, ATerminal,
                                                         v.ID_CAIXA);
    if (caixa <= 0) {
        // None open: the NF-e stays authorised and closed; its money waits for the user's next
        // register, and no register counts the sale meanwhile.
        MudarVenda(AConexao, AVenda, 0, AUsuario);
        r.Lancamento = TLancamento::Aguardando;
        return r;
    }
    if (caixa != v.ID_CAIXA)
        MudarVenda(AConexao, AVenda, caixa, 0);
    LancarNoCaixa(AVenda, v, caixa, AUsuario, ATerminal);
    r.Lancamento = TLancamento::Caixa;
    r.Caixa = caixa;
    return r;
}

QList<int> TPagamentoNFe::AguardandoDoUsuario(TdmConexao& AConexao, int AEmpresa, int AUsuario)
{
    Query q(AConexao.DBConexao, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE PAGTO_AGUARDA_USUARIO = :U AND "
                                               "EMPRESA = :E AND TIPO_NF = 'NFE' ORDER BY CODIGO"));
    q.param(QStringLiteral("U")).setInteger(AUsuario);
    q.param(QStringLiteral("E")).setInteger(AEmpresa);
    QList<int> vendas;
    for (q.open(); !q.eof(); q.next())
        vendas << q.field(0).asInteger();
    return vendas;
}

bool TPagamentoNFe::LancarAguardando(TdmConexao& AConexao, int AVenda, int ACaixa, int AUsuario,
                                     const QString& ATerminal)
{
    TransactionGuard guarda(AConexao.DBConexao);
    // The sale's row first: the opening on another terminal, or a second call, waits here and then
    // finds nothing waiting.
    const TVendaPagamento v = LerVenda(AConexao, AVenda, true);
    if (!v.Existe || v.PAGTO_AGUARDA_USUARIO <= 0 || Especie(v.Tipo).isEmpty())
        return false;
    TTravaCaixa::ExigirAberto(AConexao.DBConexao, nullptr, ACaixa, v.EMPRESA);
    MudarVenda(AConexao, AVenda, ACaixa, 0);
    LancarNoCaixa(AVenda, v, ACaixa, AUsuario, ATerminal);
    guarda.commit();
    return true;
}

int TPagamentoNFe::LancarAguardandoDoUsuario(TdmConexao& AConexao, int AEmpresa, int AUsuario, int ACaixa,
                                             const QString& ATerminal)
{
    int lancadas = 0;
    for (const int venda : AguardandoDoUsuario(AConexao, AEmpresa, AUsuario)) {
        try {
            if (LancarAguardando(AConexao, venda, ACaixa, AUsuario, ATerminal)) {
                ++lancadas;
                TGerenciadorLog::LogarSistema(AUsuario, QStringLiteral("NFE"), QStringLiteral("FrmCadNFe"),
                                              QStringLiteral("NFE_PAGAMENTO_AGUARDANDO_LANCADO"),
                                              QStringLiteral("Pagamento da NF-e da venda %1 lançado no caixa %2.")
                                                  .arg(venda)
                                                  .arg(ACaixa),
                                              TNivelLog::nlWarn);
            }
        } catch (const std::exception& e) {
            // That sale keeps waiting for the next opening; the others go on.
            TGerenciadorLog::LogarSistema(AUsuario, QStringLiteral("NFE"), QStringLiteral("FrmCadNFe"),
                                          QStringLiteral("NFE_PAGAMENTO_AGUARDANDO_LANCADO"),
                                          QStringLiteral("Falha ao lançar o pagamento da NF-e da venda %1: %2")
                                              .arg(venda)
                                              .arg(QString::fromUtf8(e.what())),
                                          TNivelLog::nlError);
        }
    }
    return lancadas;
}
