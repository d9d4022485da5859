// The IBPT import and the NCM creation on a real database: the file checks, the sentinel, the
// first item of a code and IPI exception, NBS and service codes skipped, rates read back exactly, both encodings,
// rejected lines listed while the import goes on, failures rolled back with the previous table
// intact; the NCM rows created once, and nothing on a failure mid-run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "catalogue/ncm/TCriacaoNCM.h"
#include "catalogue/ncm/TImportacaoIBPT.h"
#include "catalogue/ncm/TLeitorIBPT.h"
#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCatalogo.h"

namespace {

// The header has thirteen column names, and every line built below has the same thirteen columns.
const QByteArray Cabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
    "vigenciafim;chave;versao;fonte\n";

// The imported rate is always written with a comma ("21,45"), while the national rate defaults to
// a dot. Every import therefore reads both decimal separators.
QByteArray Linha(const QByteArray& codigo, const QByteArray& ex, int tipo, const QByteArray& descricao,
                 const QByteArray& nacional = "13.45")
{
    return codigo + ";" + ex + ";" + QByteArray::number(tipo) + ";" + descricao + ";" + nacional +
           ";21,45;18.00;0;01/07/2025;31/12/2025;A1B2C3;25.2.B;IBPT/empresometro.com.br\n";
}

class IBPT : public TestCatalogo
{
protected:
    // Truncate lets a test reuse a name and replace the content. The path is returned even if
    // opening fails, and the EXPECT records that failure.
    QString arquivo(const QByteArray& conteudo, const QString& nome = QStringLiteral("tabela.csv"))
    {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    // Each rejected line is appended to erros, and the header data reaches cabecalho as version,
    // vigência, key and source. The progress callback may be empty. Quantidade is read after
    // Executar, so it holds the count of the run just made.
    bool importar(const QString& caminho, std::function<void(int)> progresso = {})
    {
        TImportacaoIBPT importacao(dm.DBConexao);
        importacao.SetOnErro([this](const QString& l) { erros << l; });
        importacao.SetOnCabecalho([this](const QString& v, const QString& vig, const QString& ch, const QString& f) {
            cabecalho = QStringList{v, vig, ch, f};
        });
        importacao.SetOnProgresso(std::move(progresso));
        const bool ok = importacao.Executar(caminho);
        quantidade = importacao.Quantidade();
        return ok;
    }

    // Returns the text of the last message recorded by tela, or an empty string when there is
    // none.
    QString ultimaMensagem()
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text;
    }

    // Each row appears as "ID/EXTIPI", ordered by code then exception. A row without an exception
    // therefore ends in "/", for example "22021000/" before "22021000/01".
    QStringList idsIBPT() { return valor(QStringLiteral("SELECT LIST(ID || '/' || EXTIPI, ',') FROM (SELECT ID, EXTIPI FROM CAD_IBPT ORDER BY ID, EXTIPI)")).split(u','); }

    QTemporaryDir pasta;
    QStringList erros;
    QStringList cabecalho;
    int quantidade = 0;
};

// Each of the three checks rejects the file before it is read: a name of spaces only, a missing
// file, and an extension other than .csv. None of them writes to CAD_IBPT.
TEST_F(IBPT, VerificacoesDoArquivo)
{
    const QString txt = arquivo(Cabecalho, QStringLiteral("tabela.txt"));
    struct { QString nome; const char* mensagem; } casos[] = {
        {QStringLiteral("   "), "Selecione um arquivo!"},
        {QDir(pasta.path()).filePath(QStringLiteral("falta.csv")), "Arquivo não encontrado!"},
        {txt, "Arquivo deve ser .CSV!"},
    };
    for (const auto& k : casos) {
        EXPECT_FALSE(importar(k.nome));
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(k.mensagem));
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_IBPT")), 0);
}

TEST_F(IBPT, ImportaComSentinelaPrimeiroItemEAliquotasExatas)
{
    // A byte-order mark goes in front of the header, and the header must still be recognised.
    QByteArray conteudo = "\xEF\xBB\xBF" + Cabecalho;
    conteudo += Linha("22021000", "", 0, "Águas minerais");
    conteudo += Linha("22021000", "01", 0, "Águas com exceção");  // the same code with an IPI exception: kept
    conteudo += Linha("22021000", "", 0, "Águas de novo");  // the same code and exception: the first wins
    conteudo += Linha("01012100", "", 0, "Cavalos reprodutores", "4,20");
    conteudo += Linha("1.01", "", 1, "Serviço NBS");
    conteudo += Linha("0107", "", 2, "Serviço LC 116");
    // "treze" is not a number, so this line is rejected for its rate. The next line has too few
    // columns.
    conteudo += Linha("01012900", "", 0, "Linha ruim", "treze");
    conteudo += "02011000;;0;curta\n";
    const QString caminho = arquivo(conteudo, QStringLiteral("TABELA.csv"));
    ASSERT_TRUE(importar(caminho)) << ultimaMensagem().toStdString();

    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Importação realizada com sucesso!"));
    // The four rows are the sentinel, 01012100, 22021000 and 22021000 with exception 01. The
    // repeated code, the NBS and service lines and the two rejected lines add nothing.
    EXPECT_EQ(quantidade, 4);
    EXPECT_EQ(idsIBPT(), (QStringList{"00000000/", "01012100/", "22021000/", "22021000/01"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_IBPT WHERE ID = '22021000' AND EXTIPI = ''")),
              QStringLiteral("Águas minerais"));
    // The sentinel takes DIVERSOS, type 0 and a zero rate, and it copies its start date and
    // version from the file.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || TIPO || '|' || ALIQ_NACIONAL || '|' || VIGENCIAINICIO "
                                   "|| '|' || VERSAO FROM CAD_IBPT WHERE ID = '00000000'")),
              QStringLiteral("DIVERSOS|0|0.0000|01/07/2025|25.2.B"));
    // Rates come back with four decimals, whether written with a dot or a comma ("4,20" gives
    // 4.2000).
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ALIQ_NACIONAL FROM CAD_IBPT WHERE ID = '22021000' AND EXTIPI = ''")).toXml(4),
              QStringLiteral("13.4500"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ALIQ_IMPORTADO FROM CAD_IBPT WHERE ID = '22021000' AND EXTIPI = ''")).toXml(4),
              QStringLiteral("21.4500"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ALIQ_NACIONAL FROM CAD_IBPT WHERE ID = '01012100'")).toXml(4),
              QStringLiteral("4.2000"));
    // The vigência reaches the callback as the start and end joined by " a ".
    EXPECT_EQ(cabecalho, (QStringList{"25.2.B", "01/07/2025 a 31/12/2025", "A1B2C3", "IBPT/empresometro.com.br"}));
    // Two rejected lines, each followed by an empty line; the import went on.
    ASSERT_EQ(erros.size(), 4);
    EXPECT_TRUE(erros.at(0).contains(QStringLiteral("alíquota inválida"))) << erros.at(0).toStdString();
    EXPECT_TRUE(erros.at(1).isEmpty());
    // The duplicate of 22021000 is skipped without an entry, which is why there are only four.
    EXPECT_TRUE(erros.at(2).contains(QStringLiteral("colunas"))) << erros.at(2).toStdString();
}

// The second import drops 22030000 from the first one, so the table is replaced rather than
// merged. Latin-1 bytes come out as the same accented text as UTF-8 would give.
TEST_F(IBPT, Latin1EUmaSegundaImportacaoSubstituiATabela)
{
    ASSERT_TRUE(importar(arquivo(Cabecalho + Linha("22021000", "", 0, "Aguas") + Linha("22030000", "", 0, "Cervejas"))));
    QByteArray latin1 = Cabecalho + Linha("22021000", "", 0, QString::fromUtf8("Águas de março").toLatin1());
    ASSERT_TRUE(importar(arquivo(latin1, QStringLiteral("latin1.csv"))));
    EXPECT_EQ(idsIBPT(), (QStringList{"00000000/", "22021000/"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_IBPT WHERE ID = '22021000'")), QStringLiteral("Águas de março"));
}

TEST_F(IBPT, FalhasDesfazemTudoEMantemATabelaAnterior)
{
    ASSERT_TRUE(importar(arquivo(Cabecalho + Linha("22021000", "", 0, "Aguas"))));
    const QStringList antes = idsIBPT();

    // A failure in the middle of the run (here raised where the window processes its messages).
    QByteArray grande = Cabecalho;
    // Two hundred fifty lines make the progress callback reach 200, where it throws after rows
    // have already been written. The check below then shows those rows undone.
    for (int i = 0; i < 250; ++i)
        grande += Linha(QByteArray::number(30000000 + i), "", 0, "Item");
    erros.clear();
    EXPECT_FALSE(importar(arquivo(grande, QStringLiteral("grande.csv")),
                          [](int lidos) { if (lidos >= 200) throw PlatformError(QStringLiteral("queda no meio")); }));
    // The same failure is reported twice: in the message box it is prefixed "Erro na importação:
    // ", and on the error page it is prefixed "ERRO GERAL: ".
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Erro na importação: queda no meio"));
    EXPECT_EQ(erros, QStringList{QStringLiteral("ERRO GERAL: queda no meio")});
    EXPECT_EQ(idsIBPT(), antes);

    // A file with no item keeps the table too and says why.
    erros.clear();
    // A file whose only line is rejected has no item, so the run fails.
    EXPECT_FALSE(importar(arquivo(Cabecalho + "linha;sem;colunas\n", QStringLiteral("vazio.csv"))));
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro na importação: ")));
    EXPECT_TRUE(erros.last().startsWith(QStringLiteral("ERRO GERAL: ")));
    EXPECT_EQ(idsIBPT(), antes);

    // A file the reader cannot read: no message box, the reason on the error page.
    erros.clear();
    const int mensagens = tela.messages().size();
    // An empty file has no header for the reader. This adds no message box, only one entry on the
    // error page.
    EXPECT_FALSE(importar(arquivo(QByteArray(), QStringLiteral("sem_cabecalho.csv"))));
    EXPECT_EQ(tela.messages().size(), mensagens);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.first().startsWith(QStringLiteral("ERRO GERAL: ")));
    EXPECT_EQ(idsIBPT(), antes);
}

// Reuses the IBPT fixture, so a test can import first and then create the NCM rows.
class CriacaoNCM : public IBPT
{};

TEST_F(CriacaoNCM, TabelaVaziaSoAvisa)
{
    // The session's user name goes into the warning title, "Atenção ANA".
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    TCriacaoNCM criacao(dm.DBConexao);
    EXPECT_FALSE(criacao.Executar());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().windowTitle, QStringLiteral("Atenção ANA"));
    EXPECT_EQ(tela.messages().first().text, QStringLiteral("Primeiro importe a tabela IBPT\rPara poder atualizar os NCM"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM")), 0);
}

// With 120 imported items and 40000005 already present, the first full run creates 119 and the
// second creates 0. Both runs report 120 processed, so the sentinel is not counted. The failing
// run at the 100th row leaves only the existing row. New rows get ATIVO SIM and INDESCALA NAO, the
// existing row keeps its own values, and 00000000 is never copied.
TEST_F(CriacaoNCM, CriaOsQueFaltamUmaVezEDesfazNaFalha)
{
    QByteArray conteudo = Cabecalho;
    for (int i = 0; i < 120; ++i)
        conteudo += Linha(QByteArray::number(40000000 + i), "", 0, "Item " + QByteArray::number(i));
    ASSERT_TRUE(importar(arquivo(conteudo)));
    executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO, ATIVO, INDESCALA) VALUES ('40000005', 'Já existia', 'NAO', 'SIM')"));

    // A failure at the 100th row leaves nothing behind.
    {
        TCriacaoNCM criacao(dm.DBConexao);
        criacao.SetOnProgresso([](int n) { if (n >= 100) throw PlatformError(QStringLiteral("interrompido")); });
        EXPECT_FALSE(criacao.Executar());
        EXPECT_EQ(tela.messages().last().windowTitle, QStringLiteral("Erro"));
        EXPECT_EQ(tela.messages().last().text, QStringLiteral("Erro durante o processo: interrompido"));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM")), 1);
    }
    for (int vez = 0; vez < 2; ++vez) {
        TCriacaoNCM criacao(dm.DBConexao);
        ASSERT_TRUE(criacao.Executar());
        EXPECT_EQ(criacao.Criados(), vez == 0 ? 119 : 0);
        EXPECT_EQ(tela.messages().last().windowTitle, QStringLiteral("Sucesso"));
        EXPECT_EQ(tela.messages().last().text,
                  QStringLiteral("Processo concluído com sucesso!\rTotal de registros processados: 120"));
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM")), 120);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || ATIVO || '|' || INDESCALA FROM CAD_NCM WHERE CODIGO = '40000007'")),
              QStringLiteral("Item 7|SIM|NAO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO FROM CAD_NCM WHERE CODIGO = '40000005'")), QStringLiteral("Já existia"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM WHERE CODIGO = '00000000'")), 0);
}

// An NCM with IPI exceptions in the IBPT file: each exception keeps its own row under the table's
// key (code, exception), and a sale item of a product with that exception carries its rates.
class EstoqueComoALojaIBPT : public IBPT
{
protected:
    void SetUp() override { prepararEmpresa(); }

    // Builds a line for code 22030000 with each rate given separately. A non-empty exception adds
    // " ex NN" to the description, so only the row without exception keeps the plain name.
    static QByteArray linha(const QByteArray& ex, const QByteArray& nacional, const QByteArray& importado,
                            const QByteArray& estadual, const QByteArray& municipal)
    {
        return "22030000;" + ex + ";0;Cervejas de malte" + (ex.isEmpty() ? QByteArray() : " ex " + ex) + ";" + nacional + ";" + importado + ";" + estadual +
               ";" + municipal + ";01/07/2025;31/12/2025;A1B2C3;25.2.B;IBPT/empresometro.com.br\n";
    }
};

TEST_F(EstoqueComoALojaIBPT, EachExceptionKeepsItsRowAndItsProductsGetItsRates)
{
    QByteArray conteudo = Cabecalho;
    conteudo += linha("", "13.45", "21,45", "18.00", "0");
    conteudo += linha("01", "30.50", "35,00", "20.00", "1.5");
    conteudo += linha("02", "7.10", "9,90", "12.00", "0");
    conteudo += linha("01", "99.00", "99,00", "99.00", "99");  // the same code and exception again: left out
    ASSERT_TRUE(importar(arquivo(conteudo))) << ultimaMensagem().toStdString();
    // The four rows are the sentinel and three distinct (code, exception) pairs. The second "01"
    // line does not count.
    EXPECT_EQ(quantidade, 4);
    EXPECT_EQ(idsIBPT(), (QStringList{"00000000/", "22030000/", "22030000/01", "22030000/02"}));

    // A sale item of each product, price 10, as the point of sale writes it.
    const int venda = inserirVenda();
    const struct
    {
        const char* ex;
        int origem;
        const char* federal;  // per cent, and R$ of the 10 sold
        const char* estadual;
        const char* municipal;
        const char* valorFederal;
    } casos[] = {
        {"", 0, "13.4500", "18.0000", "0.0000", "1.3400"},  // 1,345: NBR 5891 rounds a lone 5 to even
        {"01", 0, "30.5000", "20.0000", "1.5000", "3.0500"},
        {"01", 1, "35.0000", "20.0000", "1.5000", "3.5000"},  // imported goods: the imported rate
        {"02", 0, "7.1000", "12.0000", "0.0000", "0.7100"},
    };
    int item = 0;
    // Each case inserts its own product and adds it as the next item of the same sale.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ex) + " origem " + std::to_string(c.origem));
        const int p = inserirProduto({{"EXTIPI", QString::fromLatin1(c.ex)}, {"ID_CST_ORIGEM", c.origem},
                                      {"PRC_VENDA", moeda("10")}});
        Query produto(dm.DBConexao, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :C"));
        produto.param(QStringLiteral("C")).setInteger(p);
        produto.open();
        // Quantity 1 at price 10, so each value column is a tenth of the rate. For example, 30.50
        // % gives 3.0500, and 7.10 % gives 0.7100.
        ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, ++item, dinheiro("1"), produto, false, Currency(),
                                                      Currency()));
        // Reads one money column of the current item and formats it with four decimals.
        const auto coluna = [&](const char* nome) {
            return valorDinheiro(QStringLiteral("SELECT %1 FROM VENDAS_ITENS WHERE CODIGO = :V AND ITEM = :I")
                                     .arg(QString::fromLatin1(nome)),
                                 {{"V", venda}, {"I", item}})
                .toXml(4);
        };
        EXPECT_EQ(coluna("IN_ALIQ_FEDERAL"), QString::fromLatin1(c.federal));
        EXPECT_EQ(coluna("IN_ALIQ_ESTADUAL"), QString::fromLatin1(c.estadual));
        EXPECT_EQ(coluna("IN_ALIQ_MUNICIPAL"), QString::fromLatin1(c.municipal));
        EXPECT_EQ(coluna("IN_VL_FEDERAL"), QString::fromLatin1(c.valorFederal));
        EXPECT_EQ(valor(QStringLiteral("SELECT EXTIPI FROM VENDAS_ITENS WHERE CODIGO = :V AND ITEM = :I"),
                        {{"V", venda}, {"I", item}}),
                  QString::fromLatin1(c.ex));
    }

    // The NCM register gets the code once, named by its row without exception.
    TCriacaoNCM criacao(dm.DBConexao);
    // The code is created once, taking the description of the row without exception rather than
    // one with the " ex NN" suffix.
    EXPECT_TRUE(criacao.Executar());
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO || '|' || DESCRICAO) FROM CAD_NCM")),
              QStringLiteral("22030000|Cervejas de malte"));
}

} // namespace
