#include "fiscal/emissao/TPagamentoNFe.h"

#include "core/caixa/TOrdemTravas.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TTravaCaixa.h"
#include "fiscal/emissao/DinheiroNFe.h"
#include "platform/db/Query.h"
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

const TDadosEmpresa& Empresa()
{
    if (!SessaoEmpresa)
        throw InvalidOperationError(QStringLiteral("Empresa não selecionada."));
    return SessaoEmpresa->DadosEmpresa();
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
    // What the document says is paid: its vNF, or nothing for a return or an adjustment.
    Currency TOTAL_NF;
    bool SemPagamento = false;
    QString CARTAO_TPBANDEIRA;
    QString Tipo;
};

TVendaPagamento LerVenda(TdmConexao& conexao, int venda, bool travar)
{
    Query q(conexao.DBConexao,
            QStringLiteral("SELECT EMPRESA, NUMERO_NOTAFISCAL, ID_CLIENTE, ID_CAIXA, ID_FORMAPAGTO, TOTAL_NF, "
                           "CARTAO_TPBANDEIRA, FINALIDADE, VLR_IS FROM VENDAS WHERE CODIGO = :V")
                + (travar ? QStringLiteral(" WITH LOCK") : QString()));
    q.param(QStringLiteral("V")).setInteger(venda);
    TOrdemTravas::NomeandoVenda(venda, [&] { q.open(); });
    TVendaPagamento v;
    if (q.isEmpty())
        return v;
    v.Existe = true;
    v.EMPRESA = q.field(0).asInteger();
    v.NUMERO_NOTAFISCAL = q.field(1).asInteger();
    v.ID_CLIENTE = q.field(2).asInteger();
    v.ID_CAIXA = q.field(3).asInteger();
    v.ID_FORMAPAGTO = q.field(4).asInteger();
    v.SemPagamento = DinheiroNFe::SemPagamento(q.field(7).asString());
    v.TOTAL_NF = DinheiroNFe::TotalDocumento(q.field(5).asCurrency(), q.field(8).asCurrency(),
                                             Empresa().GERA_REFORMA_TRIBUTARIA == u"SIM");
    v.CARTAO_TPBANDEIRA = q.field(6).asString().trimmed();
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

// The register the sale names: the one its money went into.
void MudarCaixa(TdmConexao& conexao, int venda, int caixa)
{
    Query q(conexao.DBConexao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :CAIXA WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CAIXA")).setInteger(caixa);
    q.param(QStringLiteral("CODIGO")).setInteger(venda);
    q.execute();
}

// None while its money waits, and whose register takes it: the user who issued or closed it,
// as the message tells (VIEW_VENDAS_AGUARDANDO_CAIXA lists it under that user).
void AguardarCaixa(TdmConexao& conexao, int venda, int usuario)
{
    Query q(conexao.DBConexao, QStringLiteral("UPDATE VENDAS SET ID_CAIXA = NULL, ID_USUARIO_CAIXA = :USUARIO "
                                              "WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("USUARIO")).setInteger(usuario);
    q.param(QStringLiteral("CODIGO")).setInteger(venda);
    q.execute();
}

// The one register posting of a sale, into register caixa (locked open by the caller).
void EscreverMovimento(int venda, const TVendaPagamento& v, int caixa, int usuario, const QString& terminal)
{
    const TLancamentoCaixa l = LancamentoDoTipo(v.Tipo);
    TUtilitarios::SQLInserirControleCaixa(venda, v.NUMERO_NOTAFISCAL, v.ID_CLIENTE, terminal, usuario,
                                          TDateTime::fromDate(Clock::today()), Currency(), v.TOTAL_NF,
                                          QStringLiteral("NFE"), l.Especie, QStringLiteral("SIM"),
                                          Empresa().PLA_CONTAS_VENDASPADRAO, l.TipoMovimento,
                                          QStringLiteral("CREDITO"), HistoricoCaixa(venda, l.TipoMovimento),
                                          v.CARTAO_TPBANDEIRA.toInt(), caixa, v.ID_FORMAPAGTO);
}

// The name of the user whose register that is.
QString UsuarioDoCaixa(TdmConexao& conexao, int caixa)
{
    Query q(conexao.DBConexao, QStringLiteral("SELECT U.NOME FROM CAIXA C JOIN CAD_USUARIO U ON U.CODIGO = C.ID_USUARIO "
                                              "WHERE C.ID = :CAIXA"));
    q.param(QStringLiteral("CAIXA")).setInteger(caixa);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString().trimmed();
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

int TPagamentoNFe::TravarCaixaDoUsuario(Connection& AConexao, int AEmpresa, int AUsuario, const QString& ATerminal,
                                        int ACaixaDaVenda)
{
    int preferido = 0;
    if (ACaixaDaVenda > 0) {
        Query q(AConexao, QStringLiteral("SELECT ID_USUARIO FROM CAIXA WHERE ID = :CAIXA AND EMPRESA = :EMPRESA"));
        q.param(QStringLiteral("CAIXA")).setInteger(ACaixaDaVenda);
        q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
        q.open();
        if (!q.isEmpty() && q.field(0).asInteger() == AUsuario)
            preferido = ACaixaDaVenda;
        q.close();
    }
    return TTravaCaixa::TravarAbertoDoUsuario(AConexao, nullptr, AEmpresa, AUsuario, ATerminal, preferido);
}

TPagamentoNFe::TResultado TPagamentoNFe::Lancar(TdmConexao& AConexao, int AVenda, int AUsuario, const QString& ATerminal,
                                                bool ACaixaDaVenda)
{
    const TVendaPagamento v = LerVenda(AConexao, AVenda, false);
    TResultado r;
    r.CaixaDaVenda = v.ID_CAIXA;
    r.Valor = v.TOTAL_NF;
    // A return or an adjustment says no payment: its closing posts no money.
    if (!v.Existe || v.ID_FORMAPAGTO <= 0 || v.SemPagamento)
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
    if (JaLancada(AConexao, AVenda)) {
        r.Lancamento = TLancamento::JaLancado;
        return r;
    }
    // The register the draft named may be another user's, or have closed and been counted since:
    // the payment goes to the user's register open now, locked until the commit, as the counter's
    // does.
    int caixa = TravarCaixaDoUsuario(AConexao.DBConexao, v.EMPRESA, AUsuario, ATerminal, v.ID_CAIXA);
    if (caixa <= 0 && ACaixaDaVenda && TTravaCaixa::TravarAberto(AConexao.DBConexao, nullptr, v.ID_CAIXA, v.EMPRESA)) {
        // A closing finished by the office with no register of its own: the register the sale
        // names, still open, takes it, and the message says whose it is. A transmission never
        // falls back so: its user was told the money goes into his own register.
        caixa = v.ID_CAIXA;
        r.DaVenda = true;
        r.UsuarioDoCaixa = UsuarioDoCaixa(AConexao, caixa);
    }
    if (caixa <= 0) {
        // None open: the NF-e stays authorised and closed; its money waits for the next register
        // its user opens, and no register counts the sale meanwhile.
        AguardarCaixa(AConexao, AVenda, AUsuario);
        r.Lancamento = TLancamento::Aguardando;
        return r;
    }
    if (caixa != v.ID_CAIXA)
        MudarCaixa(AConexao, AVenda, caixa);
    EscreverMovimento(AVenda, v, caixa, AUsuario, ATerminal);
    r.Lancamento = TLancamento::Caixa;
    r.Caixa = caixa;
    return r;
}

bool TPagamentoNFe::LancarNoCaixa(TdmConexao& AConexao, int AVenda, int ACaixa)
{
    const TVendaPagamento v = LerVenda(AConexao, AVenda, false);
    if (!v.Existe || v.ID_FORMAPAGTO <= 0 || v.SemPagamento || Especie(v.Tipo).isEmpty())
        return false;
    EscreverMovimento(AVenda, v, ACaixa, SessaoUsuario ? SessaoUsuario->UsuarioID() : 0,
                  SessaoEmpresa && SessaoEmpresa->TerminalSelecionado() ? SessaoEmpresa->TerminalAtual().NOME
                                                                        : AConexao.NomeTerminal);
    return true;
}
