#include "pos/pagamento/TRegistraPgtPDV.h"

#include <memory>

#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"

namespace
{
// The payment classes cash, debit and credit; store credit and cheque post as credit.
enum TClasseBandeira
{
    cbDinheiro = 0,
    cbDebito = 1,
    cbCredito = 2,
};

QString nomeTerminal() { return SessaoEmpresa ? SessaoEmpresa->TerminalAtual().NOME : QString(); }

TDateTime hoje() { return TDateTime::fromDate(Clock::today()); }
} // namespace

TRegistraPgtPDV::TRegistraPgtPDV(TdmConexao& conexao) : FConexao(conexao) {}

void TRegistraPgtPDV::DefinirDaSessao(const QString& aNaturezaFiscal, bool aTipoVendaFiscal)
{
    FNaturezaFiscal = aNaturezaFiscal;
    FTipoVendaFiscal = aTipoVendaFiscal;
    FUsuario.ID = SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada()) {
        const int plano = SessaoEmpresa->DadosEmpresa().PLA_CONTAS_VENDASPADRAO;
        FParametros.PlanoContas = {plano, plano, plano};
        FParametros.Empresa.IDBancoPIX = SessaoEmpresa->DadosEmpresa().PIX_IDBANCO;
    }
}

bool TRegistraPgtPDV::CarregarVenda(int idVenda)
{
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT CODIGO, NUMERO_NOTAFISCAL, ID_CLIENTE, ID_CAIXA, ID_FORMAPAGTO, VALORDINHEIRO, "
                           "VALORCARTAODEBITO, VALORCARTAOCREDITO, VALORPRAZO, VALORCHEQUE, VLR_PIX "
                           "FROM VENDAS WHERE CODIGO = :V"));
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.open();
    if (q.eof())
        return false;
    const auto inteiro = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asInteger(); };
    const auto valor = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asCurrency(); };
    FVenda.CODIGO = inteiro("CODIGO");
    FVenda.NUMERO_NOTAFISCAL = inteiro("NUMERO_NOTAFISCAL");
    FVenda.ID_CLIENTE = inteiro("ID_CLIENTE");
    FVenda.ID_CAIXA = inteiro("ID_CAIXA");
    FVenda.ID_FORMAPAGTO = inteiro("ID_FORMAPAGTO");
    FVenda.VALORDINHEIRO = valor("VALORDINHEIRO");
    FVenda.VALORCARTAODEBITO = valor("VALORCARTAODEBITO");
    FVenda.VALORCARTAOCREDITO = valor("VALORCARTAOCREDITO");
    FVenda.VALORPRAZO = valor("VALORPRAZO");
    FVenda.VALORCHEQUE = valor("VALORCHEQUE");
    FVenda.VLR_PIX = valor("VLR_PIX");
    return true;
}

QString TRegistraPgtPDV::Origem() const { return FTipoVendaFiscal ? FNaturezaFiscal : QStringLiteral("PDV"); }

QString TRegistraPgtPDV::historicoCaixa(const QString& tipo) const
{
    return QStringLiteral("ORIGEM: %1 | CÓDIGO DA VENDA: %2 | TIPO DE MOVIMENTAÇÃO: %3").arg(Origem()).arg(FVenda.CODIGO).arg(tipo);
}

void TRegistraPgtPDV::movimentoCaixa(Currency valor, const QString& especie, const QString& tipo, int bandeira,
                                     int planoConta, const QString& historico)
{
    TUtilitarios::SQLInserirControleCaixa(FVenda.CODIGO, FVenda.NUMERO_NOTAFISCAL, FVenda.ID_CLIENTE, nomeTerminal(),
                                          FUsuario.ID, hoje(), Currency(0), valor, Origem(), especie,
                                          QStringLiteral("SIM"), planoConta, tipo, QStringLiteral("CREDITO"), historico,
                                          bandeira, FVenda.ID_CAIXA, FVenda.ID_FORMAPAGTO);
    Checkpoint::reach(QStringLiteral("pdv.postagem.linha"));
}

bool TRegistraPgtPDV::RegistrarCaixa()
{
    struct Especie
    {
        Currency valor;
        const char* especie;
        QString tipo;
        int bandeira;
        int planoConta;
    };
    const TPlanoContas& pc = FParametros.PlanoContas;
    // The down payment of the store credit is money the customer handed over at the counter: it
    // is posted as received, under the kind it was paid (cash: the payment screen records no other
    // for it), into the drawer's cash; only the rest of the store credit is posted as owed. The
    // whole stays the sale's total: the down payment comes out of the store credit's share.
    const Currency entrada = EntradaAPostar(FVenda.CODIGO);
    const Currency prazo = FVenda.VALORPRAZO > entrada ? FVenda.VALORPRAZO - entrada : Currency();
    const Especie especies[] = {
        {FVenda.VALORDINHEIRO, "DINHEIRO", QStringLiteral("A VISTA"), cbDinheiro, pc.VendaVistaDinheiro},
        {entrada, "DINHEIRO", TipoEntrada(), cbDinheiro, pc.VendaVistaDinheiro},
        {FVenda.VALORCARTAODEBITO, "C-DEBITO", QStringLiteral("CARTÃO DÉBITO"), cbDebito, pc.VendaVistaDinheiro},
        {FVenda.VALORCARTAOCREDITO, "C-CREDITO", QStringLiteral("CARTÃO CRÉDITO"), cbCredito, pc.VendaCartaoDebito},
        {prazo, "PRAZO", QStringLiteral("A PRAZO"), cbCredito, pc.VendaCartaoDebito},
        {FVenda.VALORCHEQUE, "CHEQUE", QStringLiteral("CHEQUE"), cbCredito, pc.VendaCartaoDebito},
    };
    for (const Especie& e : especies) {
        if (e.valor > Currency(0))
            movimentoCaixa(e.valor, QString::fromLatin1(e.especie), e.tipo, e.bandeira, e.planoConta,
                           historicoCaixa(e.tipo));
    }
    return true;
}

QString TRegistraPgtPDV::CondicaoEntrada()
{
    return QStringLiteral("(ESPECIE = 'CREDITOLOJA' AND QUITADO = 'SIM' AND DATA_PAGTO IS NULL AND VALOR_PAGO > 0)");
}

QString TRegistraPgtPDV::TipoEntrada() { return QStringLiteral("ENTRADA A PRAZO"); }

Currency TRegistraPgtPDV::EntradaDaVenda(int idVenda, Currency valorPrazo)
{
    std::unique_ptr<Query> consulta;
    TUtilitarios::QueryCriar(consulta);
    Query& q = *consulta;
    q.setSql(QStringLiteral("SELECT (SELECT COALESCE(SUM(VALOR_PAGO), 0) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                               "AND ") + CondicaoEntrada() +
                    QStringLiteral(") + (SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                                   "WHERE ID_VENDA = :V AND TIPO_MOVIMENTO = :T AND ESTORNADO = 'NAO') "
                                   "FROM RDB$DATABASE"));
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.param(QStringLiteral("T")).setString(TipoEntrada());
    q.open();
    const Currency entrada = q.field(0).asCurrency().arredondarABNT(2);
    return entrada > valorPrazo ? valorPrazo : entrada;
}

Currency TRegistraPgtPDV::EntradaAPostar(int idVenda) const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT COALESCE(SUM(VALOR_PAGO), 0) FROM FIN_CTARECEBER "
                                               "WHERE IDVENDA = :V AND ") + CondicaoEntrada());
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.open();
    return q.field(0).asCurrency().arredondarABNT(2);
}

bool TRegistraPgtPDV::RegistrarPIX()
{
    if (!(FVenda.VLR_PIX > Currency(0)))
        return true;
    const QString historico =
        QStringLiteral("RECEBIMENTO PIX ORIGEM: %1 | NOTA FISCAL: %2").arg(Origem()).arg(FVenda.NUMERO_NOTAFISCAL);
    TUtilitarios::SQLInserirValorBanco(hoje(), Currency(0), FVenda.VLR_PIX, QStringLiteral("SIM"),
                                       FParametros.PlanoContas.VendaPIX, QStringLiteral("CREDITO"), historico,
                                       QStringLiteral("%1: %2").arg(Origem()).arg(FVenda.CODIGO), nomeTerminal(),
                                       FParametros.Empresa.IDBancoPIX, FUsuario.ID, FVenda.CODIGO);
    Checkpoint::reach(QStringLiteral("pdv.postagem.banco"));
    movimentoCaixa(FVenda.VLR_PIX, QStringLiteral("PIX"), QStringLiteral("PIX"), cbDinheiro,
                   FParametros.PlanoContas.VendaCartaoDebito, historico);
    return true;
}

bool TRegistraPgtPDV::VendaTemPostagem(int idVenda) const
{
    Query q(FConexao.DBConexao, QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"));
    q.param(QStringLiteral("V")).setInteger(idVenda);
    q.open();
    return q.field(0).asInteger() > 0;
}

bool TRegistraPgtPDV::Postar(int idVenda)
{
    TransactionGuard guarda(FConexao.FDTransacao);
    // The row lock makes posting idempotent: a second attachment posting the same sale waits here
    // and then fails on the conflict, or finds the movements written.
    Query trava(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET CODIGO = CODIGO WHERE CODIGO = :V"));
    trava.param(QStringLiteral("V")).setInteger(idVenda);
    TOrdemTravas::NomeandoVenda(idVenda, [&] { trava.execute(); });
    if (trava.rowsAffected() == 0 || VendaTemPostagem(idVenda) || !CarregarVenda(idVenda))
        return false;
    // Its titles before the register and the bank account, in the one order of locks: the down
    // payment's date is written after the movements.
    TOrdemTravas::TravarDaVenda(FConexao.DBConexao, nullptr, idVenda, false);
    RegistrarCaixa();
    RegistrarPIX();
    // The down payment (the instalment written settled at the counter) came in with the sale: its
    // money is now in the register's cash with the sale's postings (RegistrarCaixa), and it
    // records the sale's date as the day it was paid. A title received in the office already has
    // its date.
    Query entrada(FConexao.DBConexao, QStringLiteral("UPDATE FIN_CTARECEBER SET DATA_PAGTO = DATA WHERE IDVENDA = :V "
                                                     "AND ") + CondicaoEntrada());
    entrada.param(QStringLiteral("V")).setInteger(idVenda);
    entrada.execute();
    guarda.commit();
    return true;
}
