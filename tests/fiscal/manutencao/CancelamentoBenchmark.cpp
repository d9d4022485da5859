// Not a test: what a sale's cancellation costs on a database holding a year of a busy shop, as a
// ratio to the same cancellation on a new database. Figures from a run by hand on a
// Release build (ctest runs it once at a tiny size):
//
//     build/tests/fiscal/zavo_cancelamento_benchmark [sales [register movements [bank movements [rounds]]]]
//                                                     (default 40000 300000 100000 30)
//
// The "year" database holds a register a day for a year (closed), and in them the year's counter
// sales, each with three items and paid one of five ways in turn: cash, a debit card (one card
// row), a credit card (three instalments), PIX (a credit of the bank account naming the sale) or
// store credit on 0/30/60 (the down payment received with the sale, the second instalment of
// every other sale received in the office in cash); each sale's payment is a register movement
// carrying the sale, and every day's card rows are settled in one batch into the bank account.
// Beside them, the register's other movements (withdrawals, supplies, receipts of titles with
// their titles) and the bank account's other movements. A copy of the year has the document
// indexes dropped, as the databases were before them.
//
// Each database gets the same sales to cancel, concluded today in the user's open register, one
// of each branch of the money going back: cash (its movement leaves the open register), card
// (its open rows go), PIX (a debit of the account) and store credit on 0/30/60 (the down payment
// and the open instalment cancelled, the office's receipt kept). Every sale is cancelled as the
// NFC-e lists cancel a non-fiscal sale (TCancelamentoVendaNFCe::Aplicar, one transaction each),
// in rounds that take one sale of each branch on each database in turn, so the databases share
// the machine's load alike; the first two rounds are not timed (the attachments compile their
// statements, procedures and triggers). The median of each branch on each database is printed
// with its ratio to the new database. Every cancellation's outcome is checked; any other
// outcome ends the run with 1.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TTransicaoVenda.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

using benchmark_banco::executar;

constexpr int Usuario = 7;
// Rounds run before the timed ones.
constexpr int Aquecimento = 2;
constexpr int Conta = 1;
const QDate Inicio(2025, 1, 1);

enum class TRamo { Dinheiro, Cartao, Pix, Crediario };
constexpr std::array Ramos{TRamo::Dinheiro, TRamo::Cartao, TRamo::Pix, TRamo::Crediario};

const char* nomeRamo(TRamo r)
{
    switch (r) {
    case TRamo::Dinheiro:
        return "dinheiro";
    case TRamo::Cartao:
        return "cartão de crédito (3 parcelas)";
    case TRamo::Pix:
        return "PIX";
    case TRamo::Crediario:
        break;
    }
    return "crediário 0/30/60";
}

int inteiro(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.open();
    return q.field(0).asInteger();
}

// The company, its terminal, the user and the bank account; the user's register open today.
int montarLoja(Connection& c)
{
    executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'MERCADO', "
                               "'11222333000181')"));
    executar(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA, PDVTIPOFISCAL) VALUES "
                               "(1, 'CAIXA-01', '10.0.0.1', 'SIM', 'NAO FISCAL')"));
    executar(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                               "(%1, 'ANA', 'ana', 'ADMIN', 1, 'SIM')")
                    .arg(Usuario));
    executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, "
                               "NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (%1, 1, 341, '0001', '12345', "
                               "'MERCADO', 0, 0, 'SIM')")
                    .arg(Conta));
    executar(c, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                               "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, %1, 'CAIXA-01', 'ABERTO', CURRENT_DATE, "
                               "'08:00:00', 100)")
                    .arg(Usuario));
    return inteiro(c, QStringLiteral("SELECT MAX(ID) FROM CAIXA WHERE STATUS = 'ABERTO'"));
}

// A counter's sale as the counter leaves it: written open with its items and payment rows, then
// concluded through the one function, then its payment posted in its register (a movement
// carrying the sale) and, a PIX, credited to the bank account.
class Balcao
{
public:
    explicit Balcao(Connection& c)
        : FConexao(c),
          FVenda(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, ID_USUARIO, STATUS, OPERACAO, "
                                   "NFE_TRANSMITIDO, TIPO_NF, MODELO, SERIE, NFE_SITUACAOCODIGO, EMISSAO, TOTAL_NF, "
                                   "VALORDINHEIRO, VALORCARTAODEBITO, VALORCARTAOCREDITO, VLR_PIX, VALORPRAZO, "
                                   "NOME_TERMINAL) VALUES (:V, 1, :C, :U, 'ABERTO', 'SAIDA', 'NAO', 'PDV', 'PDV', 'PDV', "
                                   "'A', :D, 300, :DIN, :DEB, :CRE, :PIX, :PRAZO, 'CAIXA-01')")),
          FItem(c, QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, DESCRICAO, QUANTIDADE, VLR_UNIT, "
                                  "VLR_BRUTO, VLR_TOTAL) VALUES (:V, :I, 1, 'ITEM', 1, 100, 100, 100)")),
          FParcela(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, NOTAFISCAL, DATA, VENCIMENTO, PARCELA, "
                                     "DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, ESPECIE, TIPO) VALUES (1, :V, :NF, :D, "
                                     "DATEADD(CAST(:DIAS AS INTEGER) DAY TO CAST(:D AS DATE)), :P, :DOC, 100, :Q, :PAGO, "
                                     "'CREDITOLOJA', 'RECEBER') RETURNING CODIGO")),
          FCartao(c, QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, PARCELA, VENCIMENTO, TIPO,"
                                    " TIPO_CARTAO, ESPECIE, QUITADO, DOCUMENTO, DATA) VALUES (1, :V, 1, :VALOR, :P, "
                                    "DATEADD(CAST(:DIAS AS INTEGER) DAY TO CAST(:D AS DATE)), 'RECEBER', :TIPO, :ESPECIE, "
                                    "'NAO', :DOC, :D)")),
          FMovimento(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, "
                                       "VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, DOCUMENTO, ID_VENDA, ID_USUARIO) "
                                       "VALUES (:C, 1, :D, :T, :E, 'CREDITO', :VALOR, 0, 'VENDA', 'SIM', :DOC, :V, :U)")),
          FPix(c, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, "
                                 "VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_VENDA) VALUES (1, :CONTA, :D, "
                                 "'CREDITO', 300, 0, :DOC, 'PIX VENDA', 'SIM', :MES, :ANO, :V)")),
          FEntrada(c, QStringLiteral("UPDATE FIN_CTARECEBER SET DATA_PAGTO = DATA WHERE IDVENDA = :V AND PARCELA = 1")),
          FRecebida(c, QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = 100, VALOR_SALDO = 0, "
                                      "DATA_PAGTO = :D, BANCO_CAIXA = 'CAIXA', CONTACAIXA = :C WHERE IDVENDA = :V "
                                      "AND PARCELA = 2 RETURNING CODIGO")),
          FRecibo(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, DC, "
                                    "VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, DOCUMENTO, ID_USUARIO, ID_CTARECEBER) VALUES "
                                    "(:C, 1, :D, 'DUPLICATA-RE', 'DINHEIRO', 'CREDITO', 100, 0, 'RECEBIMENTO', 'SIM', "
                                    ":DOC, :U, :R)"))
    {
        FConcluir.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
        FConcluir.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}}};
    }

    // Sale AVenda of 300,00 on ADia in register ACaixa of user AUsuario, paid by ARamo (a debit
    // card in place of cash with ADebito), with AItens items; with ARecebida, its store credit's
    // second instalment received in the office.
    void vender(int AVenda, const QDate& ADia, int ACaixa, int AUsuario, TRamo ARamo, bool ADebito, int AItens,
                bool ARecebida)
    {
        const TDateTime dia = TDateTime::fromDate(ADia);
        FVenda.param(QStringLiteral("V")).setInteger(AVenda);
        FVenda.param(QStringLiteral("C")).setInteger(ACaixa);
        FVenda.param(QStringLiteral("U")).setInteger(AUsuario);
        FVenda.param(QStringLiteral("D")).setDate(dia);
        const auto valor = [](bool AEste) { return AEste ? Currency(300) : Currency(); };
        FVenda.param(QStringLiteral("DIN")).setCurrency(valor(ARamo == TRamo::Dinheiro && !ADebito));
        FVenda.param(QStringLiteral("DEB")).setCurrency(valor(ARamo == TRamo::Dinheiro && ADebito));
        FVenda.param(QStringLiteral("CRE")).setCurrency(valor(ARamo == TRamo::Cartao));
        FVenda.param(QStringLiteral("PIX")).setCurrency(valor(ARamo == TRamo::Pix));
        FVenda.param(QStringLiteral("PRAZO")).setCurrency(valor(ARamo == TRamo::Crediario));
        FVenda.execute();
        for (int i = 1; i <= AItens; ++i) {
            FItem.param(QStringLiteral("V")).setInteger(AVenda);
            FItem.param(QStringLiteral("I")).setInteger(i);
            FItem.execute();
        }
        const bool debito = ARamo == TRamo::Dinheiro && ADebito;
        if (ARamo == TRamo::Cartao || debito) {
            const int parcelas = debito ? 1 : 3;
            for (int p = 1; p <= parcelas; ++p) {
                FCartao.param(QStringLiteral("V")).setInteger(AVenda);
                FCartao.param(QStringLiteral("VALOR")).setCurrency(Currency(300 / parcelas));
                FCartao.param(QStringLiteral("P")).setInteger(p);
                FCartao.param(QStringLiteral("DIAS")).setInteger(debito ? 1 : 30 * p);
                FCartao.param(QStringLiteral("D")).setDate(dia);
                FCartao.param(QStringLiteral("TIPO")).setString(debito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO"));
                FCartao.param(QStringLiteral("ESPECIE")).setString(debito ? QStringLiteral("CARTAO DEBITO")
                                                                          : QStringLiteral("CARTAO CREDITO"));
                FCartao.param(QStringLiteral("DOC")).setString(QStringLiteral("%1/%2").arg(AVenda).arg(p, 3, 10, QLatin1Char('0')));
                FCartao.execute();
            }
        }
        if (ARamo == TRamo::Crediario) {
            for (int p = 1; p <= 3; ++p) {
                FParcela.param(QStringLiteral("V")).setInteger(AVenda);
                FParcela.param(QStringLiteral("NF")).setString(QString::number(AVenda));
                FParcela.param(QStringLiteral("D")).setDate(dia);
                FParcela.param(QStringLiteral("DIAS")).setInteger((p - 1) * 30);
                FParcela.param(QStringLiteral("P")).setInteger(p);
                FParcela.param(QStringLiteral("DOC")).setString(QStringLiteral("%1/%2").arg(AVenda).arg(p, 3, 10, QLatin1Char('0')));
                FParcela.param(QStringLiteral("Q")).setString(p == 1 ? QStringLiteral("SIM") : QStringLiteral("NAO"));
                FParcela.param(QStringLiteral("PAGO")).setCurrency(p == 1 ? Currency(100) : Currency());
                FParcela.open();
                FParcela.close();
            }
        }
        if (!TTransicaoVenda::Escrever(FConexao, AVenda, FConcluir))
            throw std::runtime_error("venda não concluída");
        static const char* const especies[] = {"DINHEIRO", "C-CREDITO", "PIX", "PRAZO"};
        FMovimento.param(QStringLiteral("C")).setInteger(ACaixa);
        FMovimento.param(QStringLiteral("D")).setDate(dia);
        FMovimento.param(QStringLiteral("T")).setString(ARamo == TRamo::Crediario ? QStringLiteral("A PRAZO")
                                                                                : QStringLiteral("VENDA"));
        FMovimento.param(QStringLiteral("E")).setString(debito ? QStringLiteral("C-DEBITO")
                                                               : QString::fromLatin1(especies[static_cast<int>(ARamo)]));
        FMovimento.param(QStringLiteral("VALOR")).setCurrency(Currency(300));
        // The posting's document is the sale's code as text (SQLInserirControleCaixa).
        FMovimento.param(QStringLiteral("DOC")).setString(QString::number(AVenda));
        FMovimento.param(QStringLiteral("V")).setInteger(AVenda);
        FMovimento.param(QStringLiteral("U")).setInteger(AUsuario);
        FMovimento.execute();
        if (ARamo == TRamo::Pix) {
            FPix.param(QStringLiteral("CONTA")).setInteger(Conta);
            FPix.param(QStringLiteral("D")).setDate(dia);
            FPix.param(QStringLiteral("DOC")).setString(QStringLiteral("PDV: %1").arg(AVenda));
            FPix.param(QStringLiteral("MES")).setInteger(ADia.month());
            FPix.param(QStringLiteral("ANO")).setInteger(ADia.year());
            FPix.param(QStringLiteral("V")).setInteger(AVenda);
            FPix.execute();
        }
        if (ARamo == TRamo::Crediario) {
            FEntrada.param(QStringLiteral("V")).setInteger(AVenda);
            FEntrada.execute();
            if (ARecebida) {
                FRecebida.param(QStringLiteral("D")).setDate(dia);
                FRecebida.param(QStringLiteral("C")).setInteger(ACaixa);
                FRecebida.param(QStringLiteral("V")).setInteger(AVenda);
                FRecebida.open();
                const int codigo = FRecebida.field(0).asInteger();
                FRecebida.close();
                FRecibo.param(QStringLiteral("C")).setInteger(ACaixa);
                FRecibo.param(QStringLiteral("D")).setDate(dia);
                // A settlement's movement names its title, as the receivables window writes it.
                FRecibo.param(QStringLiteral("DOC")).setString(QStringLiteral("CTARECEBER:%1").arg(codigo));
                FRecibo.param(QStringLiteral("R")).setInteger(codigo);
                FRecibo.param(QStringLiteral("U")).setInteger(AUsuario);
                FRecibo.execute();
            }
        }
    }

private:
    Connection& FConexao;
    Query FVenda;
    Query FItem;
    Query FParcela;
    Query FCartao;
    Query FMovimento;
    Query FPix;
    Query FEntrada;
    Query FRecebida;
    Query FRecibo;
    TTransicaoVenda::TEscrita FConcluir;
};

// The year (see the top): a register a day, closed at the end of its day, with its sales and
// `movimentos` other register movements spread over the days; the day's card rows settled in one
// batch; `bancarios` other bank movements.
void preencherAno(Connection& c, int vendas, int movimentos, int bancarios)
{
    Balcao balcao(c);
    Query caixa(c, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                                  "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 8, 'CAIXA-02', 'ABERTO', :D, '08:00:00', "
                                  "100) RETURNING ID"));
    Query titulo(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, DATA, VENCIMENTO, DOCUMENTO, VALOR, QUITADO, "
                                   "VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, CONTA_CREDITO, ESPECIE, TIPO) VALUES (1, :D, :D, "
                                   ":DOC, :V, 'SIM', :V, :D, :B, :CONTA, 'CREDITOLOJA', 'RECEBER') RETURNING CODIGO"));
    Query movimento(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, ESPECIE, "
                                      "DC, VLR_CREDITO, VLR_DEBITO, HISTORICO, EFETIVADO, DOCUMENTO, ID_USUARIO, ID_CTARECEBER) VALUES "
                                      "(:C, 1, :D, :T, :E, :DC, :VC, :VD, :H, 'SIM', :DOC, 8, :R)"));
    Query somaLote(c, QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CARTAO WHERE DATA = :D AND QUITADO = 'NAO'"));
    Query lote(c, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, "
                                 "VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO) VALUES (1, :CONTA, :D, 'CREDITO', "
                                 ":VALOR, 0, :DOC, 'RECEBIMENTO LOTE CARTÃO', 'SIM', :MES, :ANO) RETURNING CODIGO"));
    Query baixar(c, QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'SIM', STATUS_TRANSACAO = 'APROVADA', VALOR_PAGO = VALOR, "
                                   "DATA_PAGTO = :D, CONTACAIXA = :CONTA, LOTE_DOCUMENTO = :DOC, ID_MOVIMENTO_BANCO = :M "
                                   "WHERE DATA = :D AND QUITADO = 'NAO'"));
    Query fechar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO', DATA_FECHA_CAIXA = DATA_ABRE_CAIXA, "
                                   "HORA_FECHA_CAIXA = '22:00:00' WHERE ID = :ID"));
    struct Tipo
    {
        const char* tipo;
        const char* especie;
        bool credito;
    };
    const Tipo tipos[] = {{"SANGRIA", "DINHEIRO", false}, {"SUPRIMENTO", "DINHEIRO", true}, {"TROCO", "DINHEIRO", false},
                          {"VENDA", "DINHEIRO", true},    {"VENDA", "CHEQUE", true},       {"DUPLICATA-RE", "DINHEIRO", true}};
    const int dias = 365;
    int documento = 0;
    for (int d = 0; d < dias; ++d) {
        TransactionGuard guarda(c.defaultTransaction());
        const QDate dia = Inicio.addDays(d);
        caixa.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        caixa.open();
        const int id = caixa.field(0).asInteger();
        caixa.close();
        const int primeiraVenda = static_cast<int>(static_cast<long long>(vendas) * d / dias);
        const int ateVenda = static_cast<int>(static_cast<long long>(vendas) * (d + 1) / dias);
        for (int v = primeiraVenda; v < ateVenda; ++v)
            balcao.vender(v + 1, dia, id, 8, Ramos[static_cast<std::size_t>(v % 4)], v % 8 == 4, 1 + v % 5, (v / 4) % 2 == 0);
        const int ate = static_cast<int>(static_cast<long long>(movimentos) * (d + 1) / dias);
        for (int m = static_cast<int>(static_cast<long long>(movimentos) * d / dias); m < ate; ++m) {
            const Tipo& t = tipos[m % std::size(tipos)];
            const Currency valor = Currency::fromRaw(100 * (100 + (m * 104729LL) % 30000));
            QString doc = QString::number(++documento);
            int recebido = 0;
            if (QLatin1String(t.tipo) == QLatin1String("DUPLICATA-RE")) {
                titulo.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
                titulo.param(QStringLiteral("DOC")).setString(QStringLiteral("R-%1").arg(m));
                titulo.param(QStringLiteral("V")).setCurrency(valor);
                titulo.param(QStringLiteral("B")).setString(QStringLiteral("CAIXA"));
                titulo.param(QStringLiteral("CONTA")).setNull();
                titulo.open();
                recebido = titulo.field(0).asInteger();
                doc = QStringLiteral("CTARECEBER:%1").arg(recebido);
                titulo.close();
            }
            if (recebido > 0)
                movimento.param(QStringLiteral("R")).setInteger(recebido);
            else
                movimento.param(QStringLiteral("R")).setNull();
            movimento.param(QStringLiteral("C")).setInteger(id);
            movimento.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
            movimento.param(QStringLiteral("T")).setString(QString::fromLatin1(t.tipo));
            movimento.param(QStringLiteral("E")).setString(QString::fromLatin1(t.especie));
            movimento.param(QStringLiteral("DC")).setString(t.credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
            movimento.param(QStringLiteral("VC")).setCurrency(t.credito ? valor : Currency());
            movimento.param(QStringLiteral("VD")).setCurrency(t.credito ? Currency() : valor);
            movimento.param(QStringLiteral("H")).setString(QStringLiteral("%1 %2").arg(QString::fromLatin1(t.tipo),
                                                                                       QString::fromLatin1(t.especie)));
            movimento.param(QStringLiteral("DOC")).setString(doc);
            movimento.execute();
        }
        // The card company's deposit of the day's card rows, settled as one batch.
        const QString documentoLote = QStringLiteral("LOTE-%1").arg(dia.toString(QStringLiteral("yyyyMMdd")));
        somaLote.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        somaLote.open();
        lote.param(QStringLiteral("VALOR")).setCurrency(somaLote.field(0).asCurrency());
        somaLote.close();
        lote.param(QStringLiteral("CONTA")).setInteger(Conta);
        lote.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        lote.param(QStringLiteral("DOC")).setString(documentoLote);
        lote.param(QStringLiteral("MES")).setInteger(dia.month());
        lote.param(QStringLiteral("ANO")).setInteger(dia.year());
        lote.open();
        const int movimentoLote = lote.field(0).asInteger();
        lote.close();
        baixar.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        baixar.param(QStringLiteral("CONTA")).setInteger(Conta);
        baixar.param(QStringLiteral("DOC")).setString(documentoLote);
        baixar.param(QStringLiteral("M")).setInteger(movimentoLote);
        baixar.execute();
        // Closed at the end of its day: a user has one register open at a time.
        fechar.param(QStringLiteral("ID")).setInteger(id);
        fechar.execute();
        guarda.commit();
    }
    TransactionGuard guarda(c.defaultTransaction());
    Query banco(c, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, "
                                  "VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_CTARECEBER) VALUES (1, :CONTA, :D, :DC, "
                                  ":VC, :VD, :DOC, :H, 'SIM', :MES, :ANO, :R)"));
    for (int b = 0; b < bancarios; ++b) {
        const QDate dia = Inicio.addDays(b * dias / std::max(1, bancarios));
        const Currency valor = Currency::fromRaw(100 * (100 + (b * 7919LL) % 50000));
        const int tipo = b % 10;
        QString doc = tipo < 8 ? QStringLiteral("DOC-%1").arg(b) : QString();
        int recebido = 0;
        if (tipo == 9) {
            titulo.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
            titulo.param(QStringLiteral("DOC")).setString(QStringLiteral("B-%1").arg(b));
            titulo.param(QStringLiteral("V")).setCurrency(valor);
            titulo.param(QStringLiteral("B")).setString(QStringLiteral("BANCO"));
            titulo.param(QStringLiteral("CONTA")).setInteger(Conta);
            titulo.open();
            recebido = titulo.field(0).asInteger();
            doc = QStringLiteral("CTARECEBER:%1").arg(recebido);
            titulo.close();
        }
        if (recebido > 0)
            banco.param(QStringLiteral("R")).setInteger(recebido);
        else
            banco.param(QStringLiteral("R")).setNull();
        const bool credito = tipo != 8;
        banco.param(QStringLiteral("CONTA")).setInteger(Conta);
        banco.param(QStringLiteral("D")).setDate(TDateTime::fromDate(dia));
        banco.param(QStringLiteral("DC")).setString(credito ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
        banco.param(QStringLiteral("VC")).setCurrency(credito ? valor : Currency());
        banco.param(QStringLiteral("VD")).setCurrency(credito ? Currency() : valor);
        banco.param(QStringLiteral("DOC")).setString(doc);
        banco.param(QStringLiteral("H")).setString(QStringLiteral("MOVIMENTO %1").arg(b));
        banco.param(QStringLiteral("MES")).setInteger(dia.month());
        banco.param(QStringLiteral("ANO")).setInteger(dia.year());
        banco.execute();
    }
    guarda.commit();
}

// One database of the run: its attachment (installed as the program's while it is measured), the
// sales to cancel of each branch, in order, and the times taken.
struct Banco
{
    const char* nome;
    TdmConexao* dm = nullptr;
    std::array<QList<int>, Ramos.size()> vendas;
    std::array<std::vector<double>, Ramos.size()> tempos;
    bool conferido = true;
};

// `quantas` sales of each branch concluded today in the user's open register, as the counter
// and the office leave them.
void venderParaCancelar(Banco& b, int caixa, int quantas)
{
    Connection& c = b.dm->DBConexao;
    TransactionGuard guarda(c.defaultTransaction());
    Balcao balcao(c);
    int v = inteiro(c, QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM VENDAS"));
    for (int i = 0; i < quantas; ++i)
        for (std::size_t r = 0; r < Ramos.size(); ++r) {
            balcao.vender(v, QDate::currentDate(), caixa, Usuario, Ramos[r], false, 3, true);
            b.vendas[r] << v++;
        }
    guarda.commit();
}

// What the cancellation must leave of sale AVenda of branch ARamo; empty when it did.
QString conferir(Connection& c, TRamo ARamo, int AVenda)
{
    const auto texto = [&c, AVenda](const QString& sql) {
        Query q(c, sql);
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.open();
        return q.field(0).asString().trimmed();
    };
    QString esperado;
    QString lido;
    switch (ARamo) {
    case TRamo::Dinheiro:
        esperado = QStringLiteral("SIM");
        lido = texto(QStringLiteral("SELECT MIN(ESTORNADO) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"));
        break;
    case TRamo::Cartao:
        esperado = QStringLiteral("0");
        lido = texto(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V"));
        break;
    case TRamo::Pix:
        esperado = QStringLiteral("0");
        lido = texto(QStringLiteral("SELECT CAST(SUM(VLR_CREDITO - VLR_DEBITO) AS INTEGER) FROM CONTA_CORRENTE_MOVIMENTO "
                                    "WHERE ID_VENDA = :V"));
        break;
    case TRamo::Crediario:
        esperado = QStringLiteral("CENCELADO SIM CENCELADO");
        lido = texto(QStringLiteral("SELECT LIST(TRIM(QUITADO), ' ') FROM (SELECT QUITADO FROM FIN_CTARECEBER "
                                    "WHERE IDVENDA = :V ORDER BY PARCELA)"));
        break;
    }
    const QString operacao = texto(QStringLiteral("SELECT OPERACAO FROM VENDAS WHERE CODIGO = :V"));
    if (lido == esperado && operacao == u"CANCELADO")
        return {};
    return QStringLiteral("%1 %2 (%3)").arg(lido, operacao, QString::fromLatin1(nomeRamo(ARamo)));
}

// The round's sale of each branch on database ABanco cancelled as the lists cancel a non-fiscal
// sale, timed when ATempo.
void cancelar(Banco& ABanco, int ARodada, bool ATempo)
{
    dmConexao = ABanco.dm;
    for (std::size_t r = 0; r < Ramos.size(); ++r) {
        const int v = ABanco.vendas[r].at(ARodada);
        TDadosCancelamento d;
        d.IDVenda = v;
        d.Fiscal = false;
        d.Data = TDateTime::agora();
        const auto t0 = std::chrono::steady_clock::now();
        const TResultadoCancelamento resultado = TCancelamentoVendaNFCe::Aplicar(d);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ATempo)
            ABanco.tempos[r].push_back(ms);
        const QString falha = conferir(ABanco.dm->DBConexao, Ramos[r], v);
        if (resultado != TResultadoCancelamento::Cancelada || !falha.isEmpty()) {
            std::fprintf(stderr, "%s, venda %d: %s\n", ABanco.nome, v, qPrintable(falha));
            ABanco.conferido = false;
        }
    }
}

double mediana(std::vector<double> t)
{
    if (t.empty())
        return 0;
    std::sort(t.begin(), t.end());
    return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vendasAno = argc > 1 ? std::max(0, std::atoi(argv[1])) : 40000;
    const int movimentos = argc > 2 ? std::max(0, std::atoi(argv[2])) : 300000;
    const int bancarios = argc > 3 ? std::max(0, std::atoi(argv[3])) : 100000;
    const int rodadas = argc > 4 ? std::max(1, std::atoi(argv[4])) : 30;
    try {
        TempDataRoot raiz;
        TdmConexao* doPrograma = dmConexao;
        TestDmConexao novo;
        const int caixaNovo = montarLoja(novo.dm().DBConexao);
        TestDmConexao ano;
        Connection& c = ano.dm().DBConexao;
        const int caixaAno = montarLoja(c);
        std::printf("Preenchendo um ano: %d vendas, %d outros movimentos de caixa em 365 caixas, %d outros movimentos "
                    "bancários...\n",
                    vendasAno, movimentos, bancarios);
        std::fflush(stdout);
        dmConexao = &ano.dm();
        const auto t0 = std::chrono::steady_clock::now();
        preencherAno(c, vendasAno, movimentos, bancarios);
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const auto contar = [&c](const char* sql) { return inteiro(c, QString::fromLatin1(sql)); };
        std::printf("O ano, em %.0f s: %d vendas, %d itens, %d parcelas de cartão, %d títulos a receber, %d movimentos "
                    "de caixa (%d de uma venda), %d movimentos bancários (%d de uma venda).\n",
                    segundos, contar("SELECT COUNT(*) FROM VENDAS"), contar("SELECT COUNT(*) FROM VENDAS_ITENS"),
                    contar("SELECT COUNT(*) FROM FIN_CARTAO"), contar("SELECT COUNT(*) FROM FIN_CTARECEBER"),
                    contar("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"),
                    contar("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA IS NOT NULL"),
                    contar("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"),
                    contar("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE ID_VENDA IS NOT NULL"));
        std::fflush(stdout);

        // The copy without the document indexes, on an attachment of its own.
        const ConnectionParams parametros = c.params();
        c.close();
        ConnectionParams semIndice = parametros;
        semIndice.database = ano.banco().folder() + QStringLiteral("/sem-indice.fdb");
        if (!QFile::copy(parametros.database, semIndice.database))
            throw std::runtime_error("cópia do banco do ano falhou");
        c.open(parametros);
        TdmConexao antigo;
        antigo.DBConexao.open(semIndice);
        executar(antigo.DBConexao, QStringLiteral("DROP INDEX IDX_CAIXA_MOVIMENTO_DOCUMENTO"));
        executar(antigo.DBConexao, QStringLiteral("DROP INDEX IDX_CONTA_CORRENTE_MOV_DOC"));

        std::array<Banco, 3> bancos{Banco{"banco novo", &novo.dm(), {}, {}, true},
                                    Banco{"um ano", &ano.dm(), {}, {}, true},
                                    Banco{"um ano, sem o índice do documento", &antigo, {}, {}, true}};
        const std::array<int, 3> caixas{caixaNovo, caixaAno, caixaAno};
        {
            TSessaoEmpresa empresa;
            TSessaoUsuario usuario;
            for (std::size_t b = 0; b < bancos.size(); ++b) {
                dmConexao = bancos[b].dm;
                venderParaCancelar(bancos[b], caixas[b], Aquecimento + rodadas);
            }
            dmConexao = bancos[0].dm;
            empresa.DefinirEmpresaAtiva(1);
            empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
            usuario.IniciarSessao(Usuario, QStringLiteral("ANA"), QStringLiteral("ana"));
            // Interleaved: each round takes one sale of each branch on each database in turn.
            for (int rodada = 0; rodada < Aquecimento + rodadas; ++rodada)
                for (Banco& b : bancos)
                    cancelar(b, rodada, rodada >= Aquecimento);
            dmConexao = doPrograma;
        }

        std::printf("\nCancelamento de uma venda do balcão de 300,00 (3 itens), por ramo do dinheiro que volta: mediana de "
                    "%d cancelamentos em cada banco, em rodadas intercaladas entre os bancos (após %d rodadas sem "
                    "medir).\n\n",
                    rodadas, Aquecimento);
        // Padded by characters, not bytes: the names carry accents.
        const auto coluna = [](const char* ATexto, int ALargura) {
            return QString::fromUtf8(ATexto).leftJustified(ALargura).toUtf8();
        };
        std::printf("%s %s %10s %12s\n", coluna("ramo", 32).constData(), coluna("banco", 34).constData(), "ms",
                    "x banco novo");
        bool conferidas = true;
        for (std::size_t r = 0; r < Ramos.size(); ++r) {
            const double base = mediana(bancos[0].tempos[r]);
            for (const Banco& b : bancos) {
                const double m = mediana(b.tempos[r]);
                std::printf("%s %s %10.2f %12.2f\n", coluna(nomeRamo(Ramos[r]), 32).constData(),
                            coluna(b.nome, 34).constData(), m, base > 0 ? m / base : 0);
            }
        }
        for (const Banco& b : bancos)
            conferidas = conferidas && b.conferido;
        std::printf("\nResultados conferidos: %s\n", conferidas ? "sim" : "NÃO");
        return conferidas ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(TClassificacaoErro::Mensagem(e)));
        return 1;
    }
}
