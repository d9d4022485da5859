// The postings of a concluded sale: one table of sales to the cash-register and bank rows they
// leave, posting twice, a failure between two rows leaving none, zavo_pdv_carga killed with
// SIGKILL inside the posting, and two terminals on the Firebird server fixture posting one sale.

#include <stdexcept>

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/money/Checkpoint.h"
#include "pos/pagamento/TRegistraPgtPDV.h"
#include "tests/pos/pagamento/PagamentoTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace {

// One concluded sale: its six stored amounts, client and invoice number, and the cash and bank
// rows posting must leave, in the order written.
struct CasoPostagem
{
    const char* nome;
    bool fiscal;
    // VALORDINHEIRO, VALORCARTAODEBITO, VALORCARTAOCREDITO, VALORPRAZO, VALORCHEQUE, VLR_PIX
    const char* valores[6];
    int cliente;
    int numero;
    // ESPECIE|TIPO_MOVIMENTO|VLR_CREDITO|ID_BANDCARTAO|NOTAFISCAL|ID_CLIENTE|HISTORICO, in the order
    // written; %V is the sale id.
    QStringList caixa;
    // DOCUMENTO|VLR_CREDITO|HISTORICO of the bank rows.
    QStringList banco;
};

// %V is replaced with the sale id by comVenda before the rows are compared.
const QString kVista = QStringLiteral("ORIGEM: NFCE | CÓDIGO DA VENDA: %V | TIPO DE MOVIMENTAÇÃO: ");

// Debit rows expect card brand 1, credit, instalment and cheque rows brand 2; only the PIX part
// adds a bank row, with NFCE or PDV in its document by fiscal kind. 25.5 prints as "25,5". An
// all-zero sale writes no row, and a client or number of 0 is stored NULL and prints empty.
const CasoPostagem kCasos[] = {
    {"DinheiroSo", true, {"80", "0", "0", "0", "0", "0"}, 50, 321,
     {QStringLiteral("DINHEIRO|A VISTA|80||321|50|") + kVista + QStringLiteral("A VISTA")}, {}},
    {"DinheiroDebitoPix", true, {"30", "20", "0", "0", "0", "50"}, 50, 321,
     {QStringLiteral("DINHEIRO|A VISTA|30||321|50|") + kVista + QStringLiteral("A VISTA"),
      QStringLiteral("C-DEBITO|CARTÃO DÉBITO|20|1|321|50|") + kVista + QStringLiteral("CARTÃO DÉBITO"),
      QStringLiteral("PIX|PIX|50||321|50|RECEBIMENTO PIX ORIGEM: NFCE | NOTA FISCAL: 321")},
     {QStringLiteral("NFCE: %V|50|RECEBIMENTO PIX ORIGEM: NFCE | NOTA FISCAL: 321")}},
    {"NaoFiscal", false, {"10", "0", "0", "0", "0", "5"}, 50, 321,
     {QStringLiteral("DINHEIRO|A VISTA|10||321|50|ORIGEM: PDV | CÓDIGO DA VENDA: %V | TIPO DE MOVIMENTAÇÃO: A VISTA"),
      QStringLiteral("PIX|PIX|5||321|50|RECEBIMENTO PIX ORIGEM: PDV | NOTA FISCAL: 321")},
     {QStringLiteral("PDV: %V|5|RECEBIMENTO PIX ORIGEM: PDV | NOTA FISCAL: 321")}},
    {"CreditoPrazoCheque", true, {"0", "0", "40", "25.5", "10", "0"}, 50, 321,
     {QStringLiteral("C-CREDITO|CARTÃO CRÉDITO|40|2|321|50|") + kVista + QStringLiteral("CARTÃO CRÉDITO"),
      QStringLiteral("PRAZO|A PRAZO|25,5|2|321|50|") + kVista + QStringLiteral("A PRAZO"),
      QStringLiteral("CHEQUE|CHEQUE|10|2|321|50|") + kVista + QStringLiteral("CHEQUE")},
     {}},
    {"TudoZero", true, {"0", "0", "0", "0", "0", "0"}, 50, 321, {}, {}},
    {"SemClienteSemNumero", true, {"7", "0", "0", "0", "0", "0"}, 0, 0,
     {QStringLiteral("DINHEIRO|A VISTA|7||||") + kVista + QStringLiteral("A VISTA")}, {}},
};

} // namespace

// The fixture gives the PIX account a balance of 100 and opens a shift with 50, and ties the sale
// to that shift and to the debit form that the row checks expect.
class PostagemVenda : public PagamentoTeste
{
protected:
    void SetUp() override
    {
        PagamentoTeste::SetUp();
        saldoContaPix("100");
        caixa = turno("50");
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :C, ID_FORMAPAGTO = :F WHERE CODIGO = :V"),
                 {{"C", caixa}, {"F", formaDebito}, {"V", venda}});
    }
    void TearDown() override
    {
        // The handler is cleared even when a test fails midway, so a throwing checkpoint cannot
        // reach later tests.
        Checkpoint::setHandler({});
        PagamentoTeste::TearDown();
    }

    // A client or invoice number of 0 or less is written as NULL, which the SemClienteSemNumero
    // case relies on.
    void valores(const char* const (&v)[6], int cliente, int numero)
    {
        executar(QStringLiteral("UPDATE VENDAS SET VALORDINHEIRO = :A, VALORCARTAODEBITO = :B, VALORCARTAOCREDITO = :C, "
                                "VALORPRAZO = :D, VALORCHEQUE = :E, VLR_PIX = :P, ID_CLIENTE = :CL, "
                                "NUMERO_NOTAFISCAL = :N WHERE CODIGO = :V"),
                 {{"A", moeda(v[0])}, {"B", moeda(v[1])}, {"C", moeda(v[2])}, {"D", moeda(v[3])}, {"E", moeda(v[4])},
                  {"P", moeda(v[5])}, {"CL", cliente > 0 ? QVariant(cliente) : QVariant()},
                  {"N", numero > 0 ? QVariant(numero) : QVariant()}, {"V", venda}});
    }
    // IDBancoPIX 1 is the account seeded with 100, the one whose balance the tests read.
    TRegistraPgtPDV registro(bool fiscal)
    {
        TRegistraPgtPDV r(dm);
        r.FNaturezaFiscal = QStringLiteral("NFCE");
        r.FTipoVendaFiscal = fiscal;
        r.FUsuario.ID = 7;
        r.FParametros.PlanoContas = {3, 3, 3};
        r.FParametros.Empresa.IDBancoPIX = 1;
        return r;
    }
    // The sale's movements other than the opening one, in the order written.
    QStringList movimentosCaixa()
    {
        // ORDER BY CODIGO returns the rows in the order they were written; the filter on ID_VENDA
        // leaves out the shift's opening row.
        return linhas(QStringLiteral("SELECT ESPECIE, TIPO_MOVIMENTO, VLR_CREDITO, ID_BANDCARTAO, NOTAFISCAL, ID_CLIENTE, "
                                     "HISTORICO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V ORDER BY CODIGO"),
                      {{"V", venda}});
    }
    QStringList movimentosBanco()
    {
        return linhas(QStringLiteral("SELECT DOCUMENTO, VLR_CREDITO, HISTORICO FROM CONTA_CORRENTE_MOVIMENTO "
                                     "ORDER BY CODIGO"));
    }
    QStringList comVenda(QStringList l) const
    {
        for (QString& s : l)
            s.replace(QStringLiteral("%V"), QString::number(venda));
        return l;
    }

    int caixa = 0;
};

TEST_F(PostagemVenda, EachSaleLeavesItsRows)
{
    for (const CasoPostagem& caso : kCasos) {
        SCOPED_TRACE(caso.nome);
        // Only the sale's rows are deleted, so the shift's opening row survives across cases; the
        // bank rows and the balance are reset so that cases do not accumulate.
        executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO WHERE ID_VENDA IS NOT NULL"));
        executar(QStringLiteral("DELETE FROM CONTA_CORRENTE_MOVIMENTO"));
        executar(QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = 100 WHERE CODIGO = 1"));
        valores(caso.valores, caso.cliente, caso.numero);
        TRegistraPgtPDV r = registro(caso.fiscal);
        ASSERT_TRUE(r.CarregarVenda(venda));
        EXPECT_TRUE(r.RegistrarCaixa());
        EXPECT_TRUE(r.RegistrarPIX());
        EXPECT_EQ(movimentosCaixa(), comVenda(caso.caixa));
        EXPECT_EQ(movimentosBanco(), comVenda(caso.banco));
        // The PIX account's balance moves by the PIX part.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1")),
                  dinheiro("100") + dinheiro(caso.valores[5]));
        // Every row of the sale is a credit of the sale's shift, by the operator, on this terminal.
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND NOT "
                                              "(ID_CAIXA = :C AND CONTACAIXA = :C AND DC = 'CREDITO' AND EFETIVADO = "
                                              "'SIM' AND ID_USUARIO = 7 AND NOME_TERMINAL = 'CAIXA-01' AND "
                                              "DOCUMENTO = :D AND FORMA_PAGTO = :F AND VLR_DEBITO = 0)"),
                               {{"V", venda}, {"C", caixa}, {"D", QString::number(venda)}, {"F", formaDebito}}),
                  0);
    }
}

TEST_F(PostagemVenda, PostsASaleOnceAndAFailureLeavesNothing)
{
    const char* const v[6] = {"30", "20", "0", "0", "0", "50"};
    valores(v, 50, 321);

    // A failure after the first row: the transaction leaves no row and no balance moved.
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == u"pdv.postagem.linha")
            throw std::runtime_error("falha simulada");
    });
    TRegistraPgtPDV falha = registro(true);
    EXPECT_THROW((void)falha.Postar(venda), std::runtime_error);
    // Reset before the real posting below, which passes the same checkpoint.
    Checkpoint::setHandler({});
    EXPECT_TRUE(movimentosCaixa().isEmpty());
    EXPECT_TRUE(movimentosBanco().isEmpty());
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1")), dinheiro("100"));

    TRegistraPgtPDV r = registro(true);
    // 30 cash, 20 debit and 50 PIX give three cash rows and one bank row.
    EXPECT_TRUE(r.Postar(venda));
    EXPECT_EQ(movimentosCaixa().size(), 3);
    EXPECT_EQ(movimentosBanco().size(), 1);
    // Posting again, or a sale that is gone, writes nothing.
    EXPECT_FALSE(r.Postar(venda));
    EXPECT_FALSE(r.Postar(venda + 1000));
    EXPECT_EQ(movimentosCaixa().size(), 3);
    EXPECT_EQ(movimentosBanco().size(), 1);
    // The balance moved once by the 50 PIX: 100 becomes 150, not 200.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1")), dinheiro("150"));
}

namespace {

// Path of the zavo_pdv_carga program, given at build time.
const QString kCarga = QStringLiteral(ZAVO_PDV_CARGA);
// User 7, terminal CAIXA-01 and sale 1, matching what prepararPostagem inserts.
const QStringList kPostar{QStringLiteral("postar"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QStringLiteral("1")};

// Company 1, terminal CAIXA-01, user 7, open shift 1, PIX account 1 with 100,00 and sale 1,
// issued, paid 30,00 cash, 20,00 debit and 50,00 PIX.
void prepararPostagem(Connection& c)
{
    // Each statement runs on the given connection; the sale's 30+20+50 adds up to its total of
    // 100.
    for (const char* sql :
         {"INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')",
          "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-01', '10.0.0.1', 'SIM')",
          "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'OP7', 'op7', 'ADMIN')",
          "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA) "
          "VALUES (1, 1, 7, 'CAIXA-01', 'ABERTO', '2025-07-31')",
          "INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, CTA_CORRENTE_DIG, NOME_CORRENTISTA, SALDO) "
          "VALUES (1, 1, 341, '0001', '12345', '6', 'LOJA', 100)",
          "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NFE_TRANSMITIDO, TIPO_NF, OPERACAO, NOME_TERMINAL, EMISSAO, "
          "TOTAL_NF, ID_CAIXA, NUMERO_NOTAFISCAL, VALORRECEBIDO, VALORDINHEIRO, VALORCARTAODEBITO, VLR_PIX) "
          "VALUES (1, 1, 'TRANSMITIDO', 'SIM', 'NFCE', 'SAIDA', 'CAIXA-01', '2025-07-31', 100, 1, 321, 100, 30, 20, 50)"})
        ExecutarEm(c, QString::fromLatin1(sql));
}

// Cash rows (count, sum), bank rows (count, sum) and the PIX account's balance.
QString postagens(Connection& c)
{
    // One row of four columns, joined as "cash count|cash sum|bank count|balance"; an untouched
    // database reads "0|0|0|100".
    return LinhasEm(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1), "
                                      "(SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = 1), "
                                      "(SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO), "
                                      "(SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1) FROM RDB$DATABASE"))
        .join(u'\n');
}

TEST(PostagemInterrompida, KilledInsideThePostingLeavesNone)
{
    // The program is killed with SIGKILL at each of these checkpoints in turn, on a fresh database
    // each time.
    for (const char* passo : {"pdv.postagem.linha", "pdv.postagem.banco", "pdv.final.antes_commit"}) {
        SCOPED_TRACE(passo);
        TestDatabase banco;
        prepararPostagem(banco.connection());
        // The test's own connection stays closed while the program runs and is reopened only to
        // read.
        banco.connection().close();
        // After each kill the callback must still find nothing written; the rerun must print
        // "POSTADO 1".
        InterromperERepetir(
            kCarga, banco.params(), kPostar, QString::fromLatin1(passo),
            [&banco] {
                banco.connection().open(banco.params());
                EXPECT_EQ(postagens(banco.connection()), QStringLiteral("0|0|0|100"));
                banco.connection().close();
            },
            QStringLiteral("POSTADO 1"));
        banco.connection().open(banco.params());
        // Posted once: three cash rows summing 100, one bank row, and the balance 100+50.
        EXPECT_EQ(postagens(banco.connection()), QStringLiteral("3|100|1|150"));
    }
}

TEST(ServidorPostagem, TwoTerminalsPostingOneSaleWriteItOnce)
{
    const auto params = TestServer::templateCopy(QStringLiteral("postagem-corrida.fdb"));
    // Skips when no Firebird server fixture is available, giving its reason.
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    {
        Connection c;
        c.open(*params);
        prepararPostagem(c);
        c.close();
    }
    {
        // The first holds its first row uncommitted; the second is seen waiting on the sale's
        // row before the first is let go.
        const QString passo = QStringLiteral("pdv.postagem.linha");
        // --parar-em halts the first program at the checkpoint with its first row written but not
        // committed.
        ProgramaDriver primeiro(kCarga, *params, kPostar + QStringList{QStringLiteral("--parar-em"), passo});
        ASSERT_TRUE(primeiro.esperarParada(passo));
        // EsperaNaTrava::Longa gives the second a lock wait long enough to still be waiting when
        // the first is released.
        ProgramaDriver segundo(kCarga, *params, kPostar, EsperaNaTrava::Longa);
        {
            Connection monitor;
            monitor.open(*params);
            // The monitor must see the second process waiting on the sale's row; otherwise the
            // race under test never happened.
            ASSERT_TRUE(EsperaNaTrava::EsperarNaVenda(monitor, EsperaNaTrava::DoProcesso(segundo.pid())))
                << segundo.erros().toStdString();
        }
        for (int i = 0; i < 3; ++i)
            primeiro.continuar();
        EXPECT_EQ(primeiro.terminar().filter(QStringLiteral("POSTADO")), QStringList{QStringLiteral("POSTADO 1")})
            << primeiro.erros().toStdString();
        // The sale's row changed under the second's wait: it is told to try again and posts
        // nothing.
        EXPECT_EQ(segundo.terminar(), QStringList{});
        // The second exits with code 1 and prints no POSTADO line.
        EXPECT_EQ(segundo.codigoSaida(), 1);
        EXPECT_TRUE(segundo.erros().contains(QStringLiteral("Outro terminal está gravando a venda 1; tente de novo.")));
    }
    Connection c;
    c.open(*params);
    EXPECT_EQ(postagens(c), QStringLiteral("3|100|1|150"));
    c.close();
    // The template copy is a file of its own, deleted once the final count has been read.
    QFile::remove(params->database);
}

} // namespace
