// Terminals on one Firebird server (the ctest fixture): several load programs moving one product
// at once lose no update and leave an unbroken chain of balances; NFC-e numbers taken at once are
// distinct; a second terminal waits for the product row another holds and reads its balance.

#include <map>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/catalogue/estoque/ProgramaCarga.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TesteServidor.h"

namespace {

// A few trials here; a longer stress run sets the sizes in the environment, for example
// ZAVO_CARGA_PROGRAMAS=8 ZAVO_CARGA_MOVIMENTOS=2000 ZAVO_CARGA_NFCE=500 ctest -R ServidorEstoque
int tamanho(const char* variavel, int padrao)
{
    // The environment value is used only when it parses as an integer above zero. Unset, "abc",
    // "0" or "-3" all give padrao.
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(variavel, &ok);
    return ok && n > 0 ? n : padrao;
}

// Fixture on a shared server with one company and product 1 at a balance of 1000. SetUp returns
// before inserting anything when the base class skipped the test.
class ServidorEstoque : public TesteServidor
{
protected:
    void SetUp() override
    {
        TesteServidor::SetUp();
        // When the server is unavailable the base class skips the test, and the inserts would have
        // no connection to run on.
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NFCE_SEQUENCIA) VALUES (1, 'Loja', 0)"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES "
                                "(1, 1, 'Cerveja', 1000)"));
    }
    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    int inteiro(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asInteger();
    }

    struct Linha
    {
        QString documento;
        QString tipo;
        Currency quantidade;
        Currency anterior;
        Currency atual;
    };
    // Rows of product 1 only, in ID order. The tests treat that as the order in which the postings
    // happened.
    std::vector<Linha> movimentos()
    {
        Query q(FConexao, QStringLiteral("SELECT DOCUMENTO, TIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL "
                                         "FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = 1 ORDER BY ID"));
        q.open();
        std::vector<Linha> r;
        for (; !q.eof(); q.next())
            r.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asCurrency(), q.field(3).asCurrency(),
                         q.field(4).asCurrency()});
        return r;
    }
    Currency saldo()
    {
        Query q(FConexao, QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1"));
        q.open();
        return q.field(0).asCurrency();
    }
};

TEST_F(ServidorEstoque, ConcurrentLoadProgramsLoseNoUpdate)
{
    const int Programas = tamanho("ZAVO_CARGA_PROGRAMAS", 4);
    const int Movimentos = tamanho("ZAVO_CARGA_MOVIMENTOS", 60);
    std::vector<std::unique_ptr<ProgramaCarga>> programas;
    for (int i = 0; i < Programas; ++i)
        programas.push_back(std::make_unique<ProgramaCarga>(
            FParams, QStringList{QStringLiteral("movimentos"), QStringLiteral("1"), QString::number(Movimentos),
                                 QStringLiteral("--semente"), QString::number(i + 1), QStringLiteral("--etiqueta"),
                                 QStringLiteral("P%1").arg(i)}));
    std::map<QString, std::pair<QString, Currency>> relatados;
    for (auto& programa : programas) {
        for (const QString& l : programa->terminar()) {
            const QStringList partes = l.split(u' ');
            ASSERT_EQ(partes.value(0), QStringLiteral("MOV")) << l.toStdString();
            // The map is keyed by document. A document reported twice would collapse into one
            // entry and make the size check below fail.
            relatados[partes.at(1)] = {partes.at(2), *Currency::fromXml(partes.at(3))};
        }
        EXPECT_EQ(programa->codigoSaida(), 0) << programa->erros().toStdString();
    }
    EXPECT_EQ(relatados.size(), std::size_t(Programas * Movimentos));

    const auto linhas = movimentos();
    ASSERT_EQ(linhas.size(), relatados.size());
    // The rows are replayed from the starting balance. For example, from 1000 an "E" of 5 leaves
    // 1005 and an "S" of 2 then leaves 1003. Every type other than "E" is subtracted.
    Currency esperado(1000);
    for (const Linha& l : linhas) {
        // Each row starts from the balance the row before it left.
        ASSERT_EQ(l.anterior, esperado) << l.documento.toStdString();
        esperado = l.tipo == u"E" ? esperado + l.quantidade : esperado - l.quantidade;
        EXPECT_EQ(l.atual, esperado) << l.documento.toStdString();
        const auto it = relatados.find(l.documento);
        ASSERT_NE(it, relatados.end()) << l.documento.toStdString();
        EXPECT_EQ(it->second.first, l.tipo);
        EXPECT_EQ(it->second.second, l.quantidade);
    }
    // The stored balance must equal the end of the replayed chain. Any write that overwrote
    // another's balance would break either the chain or this match.
    EXPECT_EQ(saldo(), esperado);
}

// The programs ask for numbers at the same time. A program that still has no number after 5 tries
// prints a "DESISTIU" line instead of "NFCE n". Company 99 has no row, so its single request must
// give up with the not-found message.
TEST_F(ServidorEstoque, NfceNumbersTakenAtOnceAreDistinct)
{
    const int Programas = tamanho("ZAVO_CARGA_PROGRAMAS", 4);
    const int Numeros = tamanho("ZAVO_CARGA_NFCE", 25);
    std::vector<std::unique_ptr<ProgramaCarga>> programas;
    for (int i = 0; i < Programas; ++i)
        programas.push_back(std::make_unique<ProgramaCarga>(
            FParams, QStringList{QStringLiteral("nfce"), QStringLiteral("1"), QString::number(Numeros),
                                 QStringLiteral("--pausa-ms"), QStringLiteral("20")}));
    ProgramaCarga desconhecida(FParams, QStringList{QStringLiteral("nfce"), QStringLiteral("99"), QStringLiteral("1"),
                                                    QStringLiteral("--pausa-ms"), QStringLiteral("0")});
    std::vector<int> numeros;
    int desistencias = 0;
    for (auto& programa : programas) {
        for (const QString& l : programa->terminar()) {
            if (l.startsWith(QStringLiteral("NFCE ")))
                numeros.push_back(l.mid(5).toInt());
            else if (++desistencias)
                EXPECT_TRUE(l.startsWith(QStringLiteral("DESISTIU Erro ao obter número NFCe após 5 tentativas: ")))
                    << l.toStdString();
        }
    }
    EXPECT_EQ(desconhecida.terminar(),
              QStringList{QStringLiteral("DESISTIU Erro ao obter número NFCe após 5 tentativas: Empresa ID 99 não "
                                         "encontrada na tabela CONFIG_EMPRESAS")});
    // The number of numbers obtained and of give-ups is written to the test report, since both
    // vary with the contention.
    RecordProperty("numeros", static_cast<int>(numeros.size()));
    RecordProperty("desistencias", desistencias);
    std::sort(numeros.begin(), numeros.end());
    const int ultimo = inteiro(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    ASSERT_FALSE(numeros.empty());
    // After sorting, adjacent_find returns end() only when no two neighbours are equal, which
    // means no number was handed out twice.
    EXPECT_EQ(std::adjacent_find(numeros.begin(), numeros.end()), numeros.end()) << "número repetido";
    EXPECT_LE(numeros.back(), ultimo);
    // Every increment that committed was handed to a caller: 1 .. the counter, none lost.
    EXPECT_EQ(numeros.size(), std::size_t(ultimo));
    // Distinct, at most the counter, starting at 1 and as many as the counter means the numbers
    // are exactly 1 to the counter. For example, with a counter of 100 there are 100 distinct
    // values from 1 to 100.
    EXPECT_EQ(numeros.front(), 1);
}

TEST_F(ServidorEstoque, ASecondTerminalWaitsForTheRowAndReadsTheNewBalance)
{
    // The second terminal is seen waiting on the product's row (CAD_PRODUTOS) the first holds.
    auto esperandoBloqueio = [this](const ProgramaCarga& segundo) {
        // This succeeds once the second program's process is seen waiting on a lock of a
        // CAD_PRODUTOS row.
        return EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()),
                                             QStringLiteral("CAD_PRODUTOS"));
    };

    // The first terminal holds the row until it commits; the second waits, then goes on from there.
    {
        ProgramaCarga primeiro(FParams, {QStringLiteral("movimento"), QStringLiteral("1"), QStringLiteral("S"),
                                         QStringLiteral("3"), QStringLiteral("--parar-em"), QStringLiteral("estoque.inserido")});
        ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("estoque.inserido")));
        // EsperaNaTrava::Longa is this program's lock-wait setting, so it keeps waiting on the
        // held row instead of giving up.
        ProgramaCarga segundo(FParams, {QStringLiteral("movimento"), QStringLiteral("1"), QStringLiteral("S"),
                                        QStringLiteral("2")},
                              EsperaNaTrava::Longa);
        ASSERT_TRUE(esperandoBloqueio(segundo));
        primeiro.continuar();
        // Each program prints one "MOV UNICO" line with the type and the quantity to four decimal
        // places.
        EXPECT_EQ(primeiro.terminar(), QStringList{QStringLiteral("MOV UNICO S 3.0000")});
        EXPECT_EQ(segundo.terminar(), QStringList{QStringLiteral("MOV UNICO S 2.0000")}) << segundo.erros().toStdString();
    }
    auto linhas = movimentos();
    ASSERT_EQ(linhas.size(), 2u);
    // The first posting takes 1000 − 3 = 997. The second starts from that committed 997 and leaves
    // 995.
    EXPECT_EQ(linhas[0].anterior, Currency(1000));
    EXPECT_EQ(linhas[0].atual, Currency(997));
    EXPECT_EQ(linhas[1].anterior, Currency(997));
    EXPECT_EQ(linhas[1].atual, Currency(995));
    EXPECT_EQ(saldo(), Currency(995));

    // Killed while it holds the row: its movement is gone, the waiting terminal reads the old balance.
    {
        ProgramaCarga primeiro(FParams, {QStringLiteral("movimento"), QStringLiteral("1"), QStringLiteral("E"),
                                         QStringLiteral("50"), QStringLiteral("--parar-em"), QStringLiteral("estoque.inserido")});
        ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("estoque.inserido")));
        ProgramaCarga segundo(FParams, {QStringLiteral("movimento"), QStringLiteral("1"), QStringLiteral("S"),
                                        QStringLiteral("5")},
                              EsperaNaTrava::Longa);
        ASSERT_TRUE(esperandoBloqueio(segundo));
        // The killed program's entry of 50 is never committed. The waiting terminal therefore
        // starts from 995 and leaves 990, not 1045 − 5 = 1040.
        primeiro.matar();
        EXPECT_EQ(segundo.terminar(), QStringList{QStringLiteral("MOV UNICO S 5.0000")}) << segundo.erros().toStdString();
    }
    linhas = movimentos();
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[2].anterior, Currency(995));
    EXPECT_EQ(linhas[2].atual, Currency(990));
    EXPECT_EQ(saldo(), Currency(990));
}

} // namespace
