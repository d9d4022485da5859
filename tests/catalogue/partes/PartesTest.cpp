// The party registers' shared rules (documents, duplicates across punctuation, state
// registration, the city and look-up fills) on a test database with the local look-up server, and
// the supplier, carrier and collaborator windows driven by keys offscreen, parametrised over
// their three settings records.

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalogue/FormulariosCatalogo.h"
#include "catalogue/TFrmCadEmpresa.h"
#include "platform/db/Query.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/consultas/TCEPService.h"
#include "catalogue/consultas/TCNPJService.h"
#include "catalogue/partes/TFrmCadClientes.h"
#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "catalogue/partes/TFrmCadParte.h"
#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/catalogue/consultas/ConsultasTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestPki.h"

namespace {

// Both documents pass DocumentoValido in the first test below; CNPJ_LOJA is the formatted form of
// the CNPJ every look-up path here carries, and CPF_ANA is the formatted CPF that the windows are
// given bare.
const QString CNPJ_LOJA = QStringLiteral("11.222.333/0001-81");
const QString CPF_ANA = QStringLiteral("529.982.247-25");
// Request paths on the local look-up server; each enqueue ties one canned reply to a path, and the
// three CNPJ paths are queued in the order the look-up falls back through them when a source
// refuses.
const QByteArray RECEITAWS = "/receitaws/11222333000181";
const QByteArray BRASILAPI = "/brasilapi/11222333000181";
const QByteArray MINHARECEITA = "/minhareceita/11222333000181";
// The postal-code path carries the bare digits, while the register field holds the code typed as
// "01310100".
const QByteArray VIACEP = "/ws/01310100/json/";

// Each case pairs an input with the validity and FormatarDocumento result expected for one
// document kind, so a text is judged only against the kind it is checked as.
TEST(RegrasParte, DocumentsCheckedAndFormattedWithPunctuationIgnored)
{
    struct Caso
    {
        const char* texto;
        TTipoDocumento tipo;
        bool valido;
        const char* formatado;
    };
    // Dots, slashes and dashes are dropped before the check, but blanks are not: "529 982 247 25"
    // is refused and returned untouched. Eleven digits with a wrong check digit ("...26") are
    // still formatted, while a wrong length ("5299822472") or the wrong kind (a CNPJ checked as
    // CPF) comes back exactly as typed. Letters in a CNPJ make it invalid and unformatted.
    const Caso casos[] = {
        {"52998224725", TTipoDocumento::CPF, true, "529.982.247-25"},
        {"529.982.247-25", TTipoDocumento::CPF, true, "529.982.247-25"},
        {"529/982.247-25", TTipoDocumento::CPF, true, "529.982.247-25"},
        {"52998224726", TTipoDocumento::CPF, false, "529.982.247-26"},
        {"11111111111", TTipoDocumento::CPF, false, "111.111.111-11"},
        {"5299822472", TTipoDocumento::CPF, false, "5299822472"},
        {"529 982 247 25", TTipoDocumento::CPF, false, "529 982 247 25"},
        {"11222333000181", TTipoDocumento::CNPJ, true, "11.222.333/0001-81"},
        {"11.222.333/0001-81", TTipoDocumento::CNPJ, true, "11.222.333/0001-81"},
        {"11222333000182", TTipoDocumento::CNPJ, false, "11.222.333/0001-82"},
        {"52998224725", TTipoDocumento::CNPJ, false, "52998224725"},
        {"11222333000181", TTipoDocumento::CPF, false, "11222333000181"},
        {"12.ABC.345/01DE-35", TTipoDocumento::CNPJ, false, "12.ABC.345/01DE-35"},
    };
    // The input text is streamed with each failing expectation so the output names the case.
    for (const Caso& c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(TRegrasParte::DocumentoValido(texto, c.tipo), c.valido) << c.texto;
        EXPECT_EQ(TRegrasParte::FormatarDocumento(texto, c.tipo), QString::fromUtf8(c.formatado)) << c.texto;
    }
    // A postal code gets its dash only at eight digits; the seven-digit "0131010" is returned as
    // given, and an already dashed code is left as it is.
    EXPECT_EQ(TRegrasParte::FormatarCEP(QStringLiteral("01310100")), QStringLiteral("01310-100"));
    EXPECT_EQ(TRegrasParte::FormatarCEP(QStringLiteral("01310-100")), QStringLiteral("01310-100"));
    EXPECT_EQ(TRegrasParte::FormatarCEP(QStringLiteral("0131010")), QStringLiteral("0131010"));
}

TEST(RegrasParte, StateRegistrationAgainstTheStateAndWrittenAsDigits)
{
    struct Caso
    {
        const char* ie;
        const char* uf;
        bool valida;
    };
    // An empty or blank registration passes with any state, even an empty one, and ISENTO passes.
    // A number is judged only with its state, whose case does not matter ("sp"), so the same
    // digits fail for RJ and for no state. Underscores are not dropped the way dots are, and a
    // changed last digit fails.
    const Caso casos[] = {
        {"", "SP", true},          {"  ", "", true},           {"ISENTO", "SP", true},
        {"110.042.490.114", "SP", true}, {"110042490114", "sp", true}, {"110.042.490.115", "SP", false},
        {"110.042.490.114", "RJ", false}, {"110.042.490.114", "", false}, {"110_042_490_114", "SP", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TRegrasParte::InscricaoValida(QString::fromUtf8(c.ie), QString::fromUtf8(c.uf)), c.valida)
            << c.ie << " " << c.uf;
    // InscricaoSemPontuacao strips the dots and upper-cases the text, so a lower-case "isento" is
    // stored as ISENTO.
    EXPECT_EQ(TRegrasParte::InscricaoSemPontuacao(QStringLiteral("110.042.490.114")), QStringLiteral("110042490114"));
    EXPECT_EQ(TRegrasParte::InscricaoSemPontuacao(QStringLiteral("isento")), QStringLiteral("ISENTO"));
    // The value written back is still valid.
    EXPECT_TRUE(TRegrasParte::InscricaoValida(
        TRegrasParte::InscricaoSemPontuacao(QStringLiteral("P-01100424.3/002")), QStringLiteral("SP")));
}

// The rules on a test database with the look-up server.
class RegrasParteBanco : public CadastroTesteBase
{
protected:
    // The local server is built on the test certificate authority, and ApontarConsultas aims the
    // CEP and CNPJ look-ups at it before any test body runs.
    RegrasParteBanco() : servidor(TestPki::instance()) { ApontarConsultas(servidor); }
    ~RegrasParteBanco() override
    {
        // The service instances aimed at this fixture's server are released when the fixture ends.
        TCEPService::ReleaseInstance();
        TCNPJService::ReleaseInstance();
    }

    // A buffer inserting a supplier.
    std::unique_ptr<EditBuffer> novoFornecedor()
    {
        // The buffer uses the same connection the tests hand to the rules.
        auto b = std::make_unique<EditBuffer>(ConexaoDoPrograma());
        // Key -1 selects no row, so the buffer opens empty yet with the table's columns, ready for
        // a new row.
        b->setSql(QStringLiteral("SELECT * FROM CAD_FORNECEDOR WHERE CODIGO = -1"));
        // Table and key tell the buffer where a saved row would go; the tests here never post it,
        // they only read its fields.
        b->setTable(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("CODIGO"));
        b->open();
        // insert() leaves the buffer on one new row with null fields, which the look-up tests fill
        // and inspect.
        b->insert();
        return b;
    }
    // True when any recorded message ends with the text, so a message with a leading part before
    // the wording still counts.
    [[nodiscard]] bool disse(const QString& texto) const
    {
        for (const RecordingPresenter::Call& c : tela.messages())
            if (c.text.endsWith(texto))
                return true;
        return false;
    }

    // Every message shown, for a failure's text.
    [[nodiscard]] std::string todos() const
    {
        // Joined with " | " so a failing expectation prints every message shown.
        QStringList r;
        for (const RecordingPresenter::Call& c : tela.messages())
            r.append(c.text);
        return r.join(QStringLiteral(" | ")).toStdString();
    }

    // Constructed in the initializer list, so it exists by the time ApontarConsultas receives it.
    FakeSefazServer servidor;
};

TEST_F(RegrasParteBanco, DuplicateComparesDigitsOfBothSidesAndSkipsTheOwnRow)
{
    // Row 7 holds its CNPJ bare and row 8 its CPF formatted, so a match must compare digits on
    // both sides; the collaborator row lives in another table and must never be found from the
    // supplier table.
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, CPF_CNPJ) VALUES (7, 'SEM PONTOS', '11222333000181')"));
    executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, CPF_CNPJ) VALUES (8, 'COM PONTOS', '529.982.247-25')"));
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, NOME, CPF_CNPJ) VALUES (3, 'OUTRA TABELA', '111.444.777-35')"));
    Connection& c = ConexaoDoPrograma();
    struct Caso
    {
        const char* documento;
        int atual;
        int achado;  // 0: none
    };
    // Worked: "11.222.333/0001-81" with no current row finds 7, but with 7 as the current row
    // finds nothing, because the own row is skipped. The bare CPF finds the formatted row 8, and
    // the collaborator's CPF finds nothing here. A blank text and a text of quotes and dashes find
    // no row.
    const Caso casos[] = {
        {"11.222.333/0001-81", 0, 7}, {"11222333000181", 0, 7}, {"11.222.333/0001-81", 7, 0},
        {"52998224725", 0, 8},        {"529.982.247-25", 8, 0}, {"111.444.777-35", 0, 0},
        {"  ", 0, 0},                 {"' OR 1=1 --", 0, 0},
    };
    for (const Caso& k : casos) {
        // A missing result counts as code 0, so each case compares one integer.
        const auto d = TRegrasParte::BuscarDuplicado(c, QStringLiteral("CAD_FORNECEDOR"), QString::fromUtf8(k.documento), k.atual);
        EXPECT_EQ(d ? d->Codigo : 0, k.achado) << k.documento << " " << k.atual;
    }
    const auto d = TRegrasParte::BuscarDuplicado(c, QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("11222333000181"), 0);
    ASSERT_TRUE(d);
    // The message names the kind, then after two carriage returns gives the code and the name of
    // the row found.
    EXPECT_EQ(TRegrasParte::TextoDuplicado(QStringLiteral("CNPJ"), *d),
              QStringLiteral("CNPJ informado já está cadastrado.\r\rCódigo: 7\rNome: SEM PONTOS"));
    // A table BuscarDuplicado does not accept raises std::invalid_argument instead of being
    // queried.
    EXPECT_THROW((void)TRegrasParte::BuscarDuplicado(c, QStringLiteral("USUARIOS"), QStringLiteral("1"), 0),
                 std::invalid_argument);
}

TEST_F(RegrasParteBanco, CnpjLookUpFillsTheCompanyWithItsStateOrLeavesTheFieldsAsTheyWere)
{
    auto b = novoFornecedor();
    // A typed name that the failed look-ups must leave in place.
    b->setValue(QStringLiteral("NOME"), QStringLiteral("DIGITADO"));
    // Refused everywhere: fields unchanged, the service's message.
    servidor.enqueue(RECEITAWS, RespostaJson(RespostaGravada("receitaws-erro.json")));
    // All three sources are queued, the first with an error reply and the other two with 404s, so
    // the look-up runs through every source before it gives up.
    servidor.enqueue(BRASILAPI, RespostaJson(RespostaGravada("brasilapi-nao-encontrado.json"), 404));
    servidor.enqueue(MINHARECEITA, RespostaJson("{\"message\": \"not found\"}", 404));
    // The optional arguments are passed empty and null; the call returns false and writes nothing
    // to the buffer.
    EXPECT_FALSE(TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *b, CNPJ_LOJA, {}, {}, nullptr, nullptr));
    EXPECT_EQ(b->field(QStringLiteral("NOME")).asString(), QStringLiteral("DIGITADO"));
    // The state stays null, so nothing from the replies reached the row.
    EXPECT_TRUE(b->field(QStringLiteral("END_IDUF")).isNull());
    EXPECT_TRUE(disse(QStringLiteral("Tente novamente em alguns instantes.")));
    // Malformed: the same.
    tela.clear();
    // One unparsable body per source: HTML, truncated JSON and plain text.
    servidor.enqueue(RECEITAWS, RespostaJson("<html>"));
    servidor.enqueue(BRASILAPI, RespostaJson("[1,2"));
    servidor.enqueue(MINHARECEITA, RespostaJson("nada"));
    EXPECT_FALSE(TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *b, CNPJ_LOJA, {}, {}, nullptr, nullptr));
    EXPECT_EQ(b->field(QStringLiteral("NOME")).asString(), QStringLiteral("DIGITADO"));
    // Three unreadable replies still end in a single message.
    EXPECT_EQ(tela.messages().size(), 1);
    // Answered: the company, its city and the city's state.
    tela.clear();
    // Only the first source is queued, so the look-up must stop at its answer.
    servidor.enqueue(RECEITAWS, RespostaJson(RespostaGravada("receitaws-encontrado.json")));
    // The bare CNPJ is accepted and written back formatted into CPF_CNPJ.
    EXPECT_TRUE(TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *b, QStringLiteral("11222333000181"), {}, {}, nullptr,
                                            nullptr));
    EXPECT_EQ(b->field(QStringLiteral("CPF_CNPJ")).asString(), CNPJ_LOJA);
    EXPECT_EQ(b->field(QStringLiteral("NOME")).asString(), QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA"));
    EXPECT_EQ(b->field(QStringLiteral("NOME_FANTASIA")).asString(), QStringLiteral("LOJA MODELO"));
    // The reply's city is matched in the city table, and END_IDUF 35 and END_UF SP come from it.
    EXPECT_EQ(b->field(QStringLiteral("END_IDCIDADE")).asInteger(), 3550308);
    EXPECT_EQ(b->field(QStringLiteral("END_IDUF")).asInteger(), 35);
    EXPECT_EQ(b->field(QStringLiteral("END_UF")).asString(), QStringLiteral("SP"));
    EXPECT_EQ(b->field(QStringLiteral("END_NUMERO")).asString(), QStringLiteral("1000"));
    EXPECT_TRUE(disse(QStringLiteral("CNPJ consultado com sucesso!")));
    // The wait cursor set during the look-up is removed again, leaving no override cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Empty and invalid documents make no request.
    const qsizetype pedidos = servidor.requests().size();
    tela.clear();
    // A blank text asks for the CNPJ, and a CNPJ with a wrong last digit is called invalid;
    // neither reaches the server.
    EXPECT_FALSE(TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *b, QStringLiteral(" "), {}, {}, nullptr, nullptr));
    EXPECT_FALSE(TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *b, QStringLiteral("11222333000182"), {}, {}, nullptr,
                                             nullptr));
    EXPECT_EQ(servidor.requests().size(), pedidos);
    // The two messages are checked in the order the calls were made.
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_TRUE(tela.messages()[0].text.endsWith(QStringLiteral("Informe o CNPJ para consultar.")));
    EXPECT_TRUE(tela.messages()[1].text.endsWith(QStringLiteral("CNPJ inválido!")));
}

// A look-up reply is outside text: an e-mail holding a line break would become a header or an
// SMTP command once the shop mails the customer. The reply is refused whole and nothing written;
// the registers refuse such an address typed or pasted before a save.
TEST_F(RegrasParteBanco, BalcaoExatoCnpjReplyWithALineBreakIsRefused)
{
    auto b = novoFornecedor();
    b->setValue(QStringLiteral("NOME"), QStringLiteral("DIGITADO"));
    // The recorded reply is edited in place. The ASSERT makes sure the address to be altered is
    // there, otherwise replace would change nothing and the test would prove nothing.
    QByteArray resposta = RespostaGravada("receitaws-encontrado.json");
    ASSERT_TRUE(resposta.contains("\"contato@lojamodelo.com.br\""));
    // The JSON escapes \r\n become a real carriage return and line feed once parsed, followed by a
    // Bcc header line.
    resposta.replace("\"contato@lojamodelo.com.br\"",
                     "\"contato@lojamodelo.com.br\\r\\nBcc: todos@concorrente.com.br\"");
    servidor.enqueue(RECEITAWS, RespostaJson(resposta));
    // Returns false and writes none of the reply's fields, not even the name.
    EXPECT_FALSE(TRegrasParte::ConsultarCNPJ(ConexaoDoPrograma(), *b, QStringLiteral("11222333000181"), {}, {}, nullptr,
                                             nullptr));
    EXPECT_EQ(b->field(QStringLiteral("NOME")).asString(), QStringLiteral("DIGITADO"));
    // Columns that an answered look-up fills stay null, so the reply is refused whole and not in
    // part.
    for (const char* coluna : {"EMAIL", "CPF_CNPJ", "NOME_FANTASIA", "END_IDCIDADE", "END_ENDERECO"})
        EXPECT_TRUE(b->field(QString::fromLatin1(coluna)).isNull()) << coluna;
    // The expected text shows the two line-break characters each as a question mark.
    EXPECT_TRUE(disse(QStringLiteral("O e-mail \"contato@lojamodelo.com.br??Bcc: todos@concorrente.com.br\" contém "
                                     "caractere de controle (quebra de linha) e não pode ser usado.")));
    EXPECT_FALSE(disse(QStringLiteral("CNPJ consultado com sucesso!")));

    // Typed in a register: refused before the save, whatever control character it holds.
    for (const QString& email : {QStringLiteral("a@b.com\rRCPT TO:<x@y.com>"), QStringLiteral("a@b.com\n"),
                                 QStringLiteral("a@b.com\x7f"), QStringLiteral("a\u2028@b.com")}) {
        // Each address is set straight into the buffer, so the check made before a save is
        // exercised without a window.
        b->setValue(QStringLiteral("EMAIL"), email);
        EXPECT_FALSE(TRegrasParte::VerificarEmail(*b, QStringLiteral("EMAIL"), QStringLiteral("Fornecedores"), nullptr));
    }
    b->setValue(QStringLiteral("EMAIL"), QStringLiteral("compras@fornecedor.com.br"));
    // An ordinary address passes, so the refusals rest on the control characters alone.
    EXPECT_TRUE(TRegrasParte::VerificarEmail(*b, QStringLiteral("EMAIL"), QStringLiteral("Fornecedores"), nullptr));
}

TEST_F(RegrasParteBanco, CepLookUpWithAnUnknownCityFillsTheAddressAndSaysSo)
{
    auto b = novoFornecedor();
    b->setValue(QStringLiteral("END_CEP"), QStringLiteral("01310100"));
    // A preset city code, kept when the reply's city is not found.
    b->setValue(QStringLiteral("END_IDCIDADE"), 4106902);
    b->setValue(QStringLiteral("END_NUMERO"), QStringLiteral("77"));
    // The recorded reply is parsed and edited with nlohmann::json to carry a city name absent from
    // the table and an empty code, so no city can be matched.
    nlohmann::json j = nlohmann::json::parse(RespostaGravada("viacep-encontrado.json").toStdString());
    j["localidade"] = "Vila Sem Nome";
    j["ibge"] = "";
    servidor.enqueue(VIACEP, RespostaJson(QByteArray::fromStdString(j.dump())));
    // Returns true: the address counts as found even though the city does not.
    EXPECT_TRUE(TRegrasParte::ConsultarCEP(ConexaoDoPrograma(), *b, {}));
    EXPECT_EQ(b->field(QStringLiteral("END_ENDERECO")).asString(), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(b->field(QStringLiteral("END_BAIRRO")).asString(), QStringLiteral("Bela Vista"));
    EXPECT_EQ(b->field(QStringLiteral("END_CIDADE")).asString(), QStringLiteral("Vila Sem Nome"));
    EXPECT_EQ(b->field(QStringLiteral("END_UF")).asString(), QStringLiteral("SP"));
    // The postal code is written back with its dash.
    EXPECT_EQ(b->field(QStringLiteral("END_CEP")).asString(), QStringLiteral("01310-100"));
    // The code set before the look-up survives an unmatched city, and so does the street number.
    EXPECT_EQ(b->field(QStringLiteral("END_IDCIDADE")).asInteger(), 4106902);
    EXPECT_EQ(b->field(QStringLiteral("END_NUMERO")).asString(), QStringLiteral("77"));
    ASSERT_EQ(tela.messages().size(), 1);
    // The one message is informational rather than an error, and it names the city and state from
    // the reply.
    EXPECT_EQ(tela.messages()[0].iconKind, QStringLiteral("INFO"));
    EXPECT_TRUE(disse(QStringLiteral("Cidade não encontrada no cadastro: Vila Sem Nome/SP")));

    // A known city sets its code and its state.
    tela.clear();
    // The unedited reply carries a code found in the city table, so it replaces the preset code
    // and sets the state.
    servidor.enqueue(VIACEP, RespostaJson(RespostaGravada("viacep-encontrado.json")));
    EXPECT_TRUE(TRegrasParte::ConsultarCEP(ConexaoDoPrograma(), *b, {}));
    EXPECT_EQ(b->field(QStringLiteral("END_IDCIDADE")).asInteger(), 3550308);
    EXPECT_EQ(b->field(QStringLiteral("END_IDUF")).asInteger(), 35);
    // A matched city adds no message.
    EXPECT_TRUE(tela.messages().isEmpty());
}

// The three windows, by keys, under the offscreen platform.
struct CasoJanela
{
    // Used as the suffix of each instantiated test name.
    const char* nome;
    // Returns the register's settings record, read for its table, component name, title and flags.
    const TConfigParte& (*config)();
    const char* tipoNovo;    // TIPO after "Novo" or F2
    const char* rotulo;      // the document kind of a new row
    const char* documento;   // a valid document of that kind, bare
    // Whether the state registration is checked only for type J; when false, type F is checked as
    // well.
    bool ieSoJuridica;
};

// A party window shown offscreen and driven by keys.
template <class TJanela>
class JanelaParte : public RegrasParteBanco
{
protected:
    // The window is deleted and its deferred deletions flushed here, so no deleteLater the window
    // left behind runs after the test.
    void TearDown() override
    {
        // The QPointer is null if the test already deleted the window, and delete on nullptr does
        // nothing.
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window is made active so that the offscreen platform gives it a focus widget to receive
    // the key clicks.
    TJanela* mostrar(TJanela* AJanela)
    {
        janela = AJanela;
        janela->show();
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        return janela;
    }
    void tecla(Qt::Key k)
    {
        // Keys go to the focused widget, as a user's would; the window takes them only when
        // nothing has focus.
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : janela.data(), k);
    }
    // The exit checks run once the focus has moved.
    static void assentar()
    {
        // Several event-loop passes let an event posted by one handler be handled in turn.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void digitar(QWidget* campo, const QString& texto)
    {
        // Focus is set first so that the clicks and the focus-out that follows belong to this
        // field.
        campo->setFocus();
        QTest::keyClicks(campo, texto);
    }
    // Reads the column from the window's buffer as text, the value a save would write.
    QString campo(const char* coluna) const { return janela->QryCadastro->field(QString::fromLatin1(coluna)).asString(); }

    // Tracks the shown window and becomes null once it is deleted.
    QPointer<TJanela> janela;
};

// Instantiated once per CasoJanela row.
class PartesJanela : public JanelaParte<TFrmCadParte>, public ::testing::WithParamInterface<CasoJanela>
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so the database exists before the administrator logs in.
        RegrasParteBanco::SetUp();
        entrarComoAdministrador();
    }
    // The register is built from the row's settings record and then shown.
    TFrmCadParte* abrir() { return mostrar(CriarFormulario<TFrmCadParte>(GetParam().config())); }
    QString tabela() const { return GetParam().config().Tabela; }
    // Setting "%" and then clearing emits two text changes, the last with an empty text, after
    // which the caller expects the table listed whole.
    void pesquisarTudo()
    {
        auto* edit = janela->findChild<QLineEdit*>(QStringLiteral("EditPesq"));
        edit->setFocus();
        edit->setText(QStringLiteral("%"));
        edit->clear();
    }
};

TEST_P(PartesJanela, NewRowByButtonAndByF2)
{
    const CasoJanela& p = GetParam();
    abrir();
    EXPECT_EQ(janela->objectName(), p.config().Componente);
    EXPECT_EQ(janela->windowTitle(), p.config().Titulo);
    // Pass 0 uses the Novo button and pass 1 the F2 key; both must give the same new row.
    for (int vez = 0; vez < 2; ++vez) {
        if (vez == 0)
            QTest::mouseClick(janela->btnNovo, Qt::LeftButton);
        else
            tecla(Qt::Key_F2);
        // ASSERT ends the test if no insert began, since the field checks would mean nothing.
        ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao) << vez;
        EXPECT_EQ(campo("TIPO"), QString::fromLatin1(p.tipoNovo)) << vez;
        EXPECT_EQ(campo("ATIVO"), QStringLiteral("SIM"));
        // DATA_CADASTRO is filled with the test's fixed day rather than left null.
        EXPECT_EQ(janela->QryCadastro->field(QStringLiteral("DATA_CADASTRO")).asDateTime(), TDateTime::fromDate(QDate(2025, 7, 31)));
        // CLASSIFICACAO is checked only on a register whose settings enable the collaborator
        // fields.
        if (p.config().CamposColaborador)
            EXPECT_EQ(campo("CLASSIFICACAO"), QStringLiteral("VENDEDOR"));
        // The type may still be changed while inserting; the edit test below shows it locked.
        EXPECT_TRUE(janela->TipoCadastro->isEnabled());
        // A yes is primed for the question F4 may ask, so leaving the new row does not block and
        // the next pass starts from browsing.
        tela.answer(true);
        tecla(Qt::Key_F4);
    }
}

TEST_P(PartesJanela, LeavingAnEmptyDocumentWarnsAndKeepsTheFocus)
{
    abrir();
    tecla(Qt::Key_F2);
    // A name is typed first, so only the document is left to complain about.
    digitar(janela->EditNome, QStringLiteral("Fulano"));
    janela->EditCNPJ->setFocus();
    // Tab out of the empty document field triggers its exit check.
    tecla(Qt::Key_Tab);
    assentar();
    EXPECT_TRUE(disse(QString::fromLatin1(GetParam().rotulo) + QStringLiteral(" não informado!")));
    // The focus stays on the field after the warning.
    EXPECT_EQ(QApplication::focusWidget(), janela->EditCNPJ);
    // An invalid one likewise, formatted.
    tela.clear();
    // Worked: the last digit is raised by one and 9 wraps to 0, so "11222333000181" becomes
    // "...182" and "52998224725" becomes "...26", each with a wrong check digit.
    QString invalido = QString::fromLatin1(GetParam().documento);
    invalido[invalido.size() - 1] = invalido.back() == u'9' ? u'0' : QChar(invalido.back().unicode() + 1);
    // Typed into the field that still holds the focus from the previous refusal.
    QTest::keyClicks(janela->EditCNPJ, invalido);
    tecla(Qt::Key_Tab);
    assentar();
    EXPECT_TRUE(disse(QString::fromLatin1(GetParam().rotulo) + QStringLiteral(" inválido!")));
    EXPECT_EQ(QApplication::focusWidget(), janela->EditCNPJ);
    // Exactly one message: the check fired once and gave no second warning about an empty text.
    EXPECT_EQ(tela.messages().size(), 1) << todos();
}

TEST_P(PartesJanela, BareDocumentSavedByF5FromItsFieldIsStoredFormatted)
{
    const CasoJanela& p = GetParam();
    abrir();
    tecla(Qt::Key_F2);
    digitar(janela->EditNome, QStringLiteral("fulano de tal"));
    // Typed bare, with no punctuation.
    digitar(janela->EditCNPJ, QString::fromLatin1(p.documento));
    // F5 saves while the focus is still in the document field, so the field's value must reach the
    // row without a focus-out.
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    // The kind comes from the row's label: CPF, or otherwise CNPJ.
    const TTipoDocumento tipo = QString::fromLatin1(p.rotulo) == QLatin1String("CPF") ? TTipoDocumento::CPF : TTipoDocumento::CNPJ;
    // The stored text equals FormatarDocumento of the bare digits; the name typed in lower case is
    // found upper-case, which the query relies on.
    EXPECT_EQ(valor(QStringLiteral("SELECT CPF_CNPJ FROM %1 WHERE NOME = 'FULANO DE TAL'").arg(tabela())),
              TRegrasParte::FormatarDocumento(QString::fromLatin1(p.documento), tipo));
    // F5 with an invalid document still in its field: refused, nothing saved.
    tela.clear();
    tecla(Qt::Key_F2);
    digitar(janela->EditNome, QStringLiteral("outro"));
    // Eleven digits with wrong check digits.
    digitar(janela->EditCNPJ, QStringLiteral("12345678901"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_TRUE(disse(QString::fromLatin1(p.rotulo) + QStringLiteral(" inválido!")));
    // Still one row: only the first save went through.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela())), QStringLiteral("1"));
}

TEST_P(PartesJanela, AnotherRowsDocumentIsRefusedTheOwnIsNot)
{
    const CasoJanela& p = GetParam();
    // Row 41 is inserted with the bare document and the new-row type, and is the only row in the
    // table.
    executar(QStringLiteral("INSERT INTO %1 (CODIGO, NOME, TIPO, CPF_CNPJ, ATIVO) VALUES (41, 'JA CADASTRADO', :T, :D, 'SIM')")
                 .arg(tabela()),
             {{"T", QString::fromLatin1(p.tipoNovo)}, {"D", QString::fromLatin1(p.documento)}});
    abrir();
    tecla(Qt::Key_F2);
    digitar(janela->EditNome, QStringLiteral("NOVO"));
    const TTipoDocumento tipo = QString::fromLatin1(p.rotulo) == QLatin1String("CPF") ? TTipoDocumento::CPF : TTipoDocumento::CNPJ;
    // Typed formatted against the bare stored text, so the match must run on digits.
    digitar(janela->EditCNPJ, TRegrasParte::FormatarDocumento(QString::fromLatin1(p.documento), tipo));
    tecla(Qt::Key_Tab);
    assentar();
    ASSERT_EQ(tela.messages().size(), 1) << todos();
    EXPECT_TRUE(tela.messages()[0].text.endsWith(QString::fromLatin1(p.rotulo)
                                                 + QStringLiteral(" informado já está cadastrado.\r\rCódigo: 41\rNome: JA CADASTRADO")));
    // The message title is the register's title from its settings record.
    EXPECT_EQ(tela.messages()[0].messageTitle, p.config().Titulo);
    // The refused document is cleared from the row and the focus kept in the field.
    EXPECT_TRUE(campo("CPF_CNPJ").isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), janela->EditCNPJ);
    tela.answer(true);
    tecla(Qt::Key_F4);

    // The own row: leaving its document and saving say nothing.
    tela.clear();
    // The list shows the single row 41, which F3 then opens for editing.
    pesquisarTudo();
    ASSERT_EQ(janela->QryCadastro->rowCount(), 1);
    tecla(Qt::Key_F3);
    ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    // While editing, the type cannot be changed.
    EXPECT_FALSE(janela->TipoCadastro->isEnabled());
    // Leaving the row's own document and saving must not report it as a duplicate; the only
    // message is the save's.
    janela->EditCNPJ->setFocus();
    tecla(Qt::Key_Tab);
    assentar();
    tecla(Qt::Key_F5);
    ASSERT_EQ(tela.messages().size(), 1) << todos();
    EXPECT_TRUE(tela.messages()[0].text.endsWith(QStringLiteral("Registro alterado com sucesso!")));
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
}

TEST_P(PartesJanela, StateRegistrationRuleBeforeASave)
{
    const CasoJanela& p = GetParam();
    // Each type runs in a freshly opened window that is deleted at the end of its pass.
    for (const char* tipo : {"J", "F"}) {
        tela.clear();
        abrir();
        tecla(Qt::Key_F2);
        digitar(janela->EditNome, QStringLiteral("PARTE ") + QString::fromLatin1(tipo));
        // Type, state and registration go straight into the buffer; the registration's last digit
        // is wrong for SP.
        janela->QryCadastro->setValue(QStringLiteral("TIPO"), QString::fromLatin1(tipo));
        janela->QryCadastro->setValue(QStringLiteral("END_UF"), QStringLiteral("SP"));
        janela->QryCadastro->setValue(QStringLiteral("RG_IE"), QStringLiteral("110.042.490.115"));
        QTest::mouseClick(janela->btnSalvar, Qt::LeftButton);
        // Worked: for the supplier (ieSoJuridica true) type F is not checked and saves at once,
        // while the carrier and collaborator check and refuse both types.
        const bool checada = QString::fromLatin1(tipo) == QLatin1String("J") || !p.ieSoJuridica;
        // The message checked is the text this register shows, spelled as it stands.
        EXPECT_EQ(disse(QStringLiteral("Isncrição Estadua Invalida!")), checada) << tipo;
        EXPECT_EQ(janela->EstadoAtual(), checada ? TEstadoFormulario::efInclusao : TEstadoFormulario::efNavegacao) << tipo;
        if (checada) {
            // The refusal is shown as an error.
            EXPECT_EQ(tela.messages().last().iconKind, QStringLiteral("ERRO"));
            // A valid one passes and is stored as digits, by F5 as by the button.
            janela->QryCadastro->setValue(QStringLiteral("RG_IE"), QStringLiteral("110.042.490.114"));
            // The corrected registration is saved by F5 after the button's refusal, and the column
            // then holds digits only.
            tecla(Qt::Key_F5);
            EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << tipo;
            EXPECT_EQ(valor(QStringLiteral("SELECT RG_IE FROM %1 WHERE NOME = :N").arg(tabela()),
                            {{"N", QStringLiteral("PARTE ") + QString::fromLatin1(tipo)}}),
                      QStringLiteral("110042490114"));
        }
        // Deleted so the next pass's abrir builds a new window; after the last pass the QPointer
        // is null for TearDown.
        delete janela.data();
    }
}

TEST_P(PartesJanela, RegistryButtonDoesNothingForAPersonAndFillsACompany)
{
    abrir();
    tecla(Qt::Key_F2);
    // With type F the button makes no request and shows nothing, even with a valid CNPJ in the
    // row.
    janela->QryCadastro->setValue(QStringLiteral("TIPO"), QStringLiteral("F"));
    janela->QryCadastro->setValue(QStringLiteral("CPF_CNPJ"), CNPJ_LOJA);
    QTest::mouseClick(janela->btnCNPJ, Qt::LeftButton);
    EXPECT_TRUE(servidor.requests().isEmpty());
    EXPECT_TRUE(tela.messages().isEmpty());
    janela->QryCadastro->setValue(QStringLiteral("TIPO"), QStringLiteral("J"));
    // With type J the queued answer fills the row, and the name editor and the city code box show
    // it too.
    servidor.enqueue(RECEITAWS, RespostaJson(RespostaGravada("receitaws-encontrado.json")));
    QTest::mouseClick(janela->btnCNPJ, Qt::LeftButton);
    EXPECT_EQ(campo("NOME"), QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA"));
    EXPECT_EQ(campo("END_IDUF"), QStringLiteral("35"));
    EXPECT_EQ(janela->EditNome->text(), QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA"));
    EXPECT_EQ(janela->IDBEditDialog1->CaixaCodigo()->text(), QStringLiteral("3550308"));
    // The button is enabled again after the look-up.
    EXPECT_TRUE(janela->btnCNPJ->isEnabled());
    EXPECT_TRUE(disse(QStringLiteral("CNPJ consultado com sucesso!")));
}

TEST_P(PartesJanela, CityCodeFillsOrClearsTheState)
{
    abrir();
    tecla(Qt::Key_F2);
    // A stale state, 41/PR, is set so that its replacement can be seen.
    janela->QryCadastro->setValue(QStringLiteral("END_IDUF"), 41);
    janela->QryCadastro->setValue(QStringLiteral("END_UF"), QStringLiteral("PR"));
    // A known city code gives the state 35/SP and a city name.
    digitar(janela->IDBEditDialog1->CaixaCodigo(), QStringLiteral("3550308"));
    tecla(Qt::Key_Tab);
    assentar();
    EXPECT_EQ(campo("END_IDUF"), QStringLiteral("35"));
    EXPECT_EQ(campo("END_UF"), QStringLiteral("SP"));
    EXPECT_FALSE(campo("END_CIDADE").isEmpty());
    // Cleared before typing, so the new code is not appended to the old one.
    janela->IDBEditDialog1->CaixaCodigo()->clear();
    digitar(janela->IDBEditDialog1->CaixaCodigo(), QStringLiteral("9999999"));
    tecla(Qt::Key_Tab);
    assentar();
    // An unknown code shows "***" as its name and leaves both state columns null.
    EXPECT_EQ(janela->IDBEditDialog1->Nome().trimmed(), QStringLiteral("***"));
    EXPECT_TRUE(janela->QryCadastro->field(QStringLiteral("END_IDUF")).isNull());
    EXPECT_TRUE(janela->QryCadastro->field(QStringLiteral("END_UF")).isNull());
}

TEST_P(PartesJanela, EscWithAnInvalidDocumentAsksTheQuestionAndChecksNothing)
{
    abrir();
    tecla(Qt::Key_F2);
    digitar(janela->EditNome, QStringLiteral("X"));
    // "123" is too short to be a valid document.
    digitar(janela->EditCNPJ, QStringLiteral("123"));
    tela.answer(true);
    // Escape cancels the insert; with the yes primed, the only message is the cancel question and
    // no document warning.
    tecla(Qt::Key_Escape);
    assentar();
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages()[0].messageTitle, QStringLiteral("Confirmar Cancelamento"));
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    // The cancel button while the field holds an invalid value: no check either.
    tela.clear();
    tecla(Qt::Key_F2);
    digitar(janela->EditCNPJ, QStringLiteral("123"));
    tela.answer(true);
    // Focus moves to the cancel button with a mouse reason, as a click would, so the document
    // field is left before the click lands.
    janela->btnCancelar->setFocus(Qt::MouseFocusReason);
    assentar();
    QTest::mouseClick(janela->btnCancelar, Qt::LeftButton);
    assentar();
    // No message may mention an invalid document; the cancel question itself is allowed.
    for (const RecordingPresenter::Call& c : tela.messages())
        EXPECT_FALSE(c.text.contains(QStringLiteral("inválido"))) << c.text.toStdString();
}

TEST_P(PartesJanela, ListFilterAndColumns)
{
    const CasoJanela& p = GetParam();
    // One active row named ANA SOUZA.
    executar(QStringLiteral("INSERT INTO %1 (NOME, ATIVO) VALUES ('ANA SOUZA', 'SIM')").arg(tabela()));
    abrir();
    auto* edit = janela->findChild<QLineEdit*>(QStringLiteral("EditPesq"));
    edit->setFocus();
    // Every register's list finds names without regard to case.
    QTest::keyClicks(edit, QStringLiteral("ana"));
    EXPECT_EQ(janela->QryCadastro->rowCount(), 1);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ANA"));
    ASSERT_EQ(janela->QryCadastro->rowCount(), 1);
    auto* grade = janela->findChild<QTableView*>(QStringLiteral("JvDBGrid1"));
    int visiveis = 0;
    // Counts the grid columns that are not hidden.
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        visiveis += grade->isColumnHidden(c) ? 0 : 1;
    // A register with the summarised list shows seven columns; the others show every column of the
    // model.
    if (p.config().ColunasResumidas)
        EXPECT_EQ(visiveis, 7);
    else
        EXPECT_EQ(visiveis, grade->model()->columnCount());
}

TEST_P(PartesJanela, CollaboratorsRoleSalaryAndCommission)
{
    // A register without collaborator fields has no classification radio group.
    if (!GetParam().config().CamposColaborador) {
        abrir();
        EXPECT_EQ(janela->RadioClassificacao, nullptr);
        return;
    }
    abrir();
    tecla(Qt::Key_F2);
    digitar(janela->EditNome, QStringLiteral("VENDEDORA"));
    // Typed with Brazilian separators: "1.234,5" is 1234.50 and "2,75" is 2.75.
    digitar(janela->EditSalario, QStringLiteral("1.234,5"));
    digitar(janela->EditComissao, QStringLiteral("2,75"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    // Worked: 1234.50 × 100 = 123450 and 2.75 × 100 = 275; the classification VENDEDOR and type F
    // come from the new-row defaults.
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(SALARIO * 100 AS INTEGER) || ' ' || CAST(COMISSAO * 100 AS INTEGER) || ' ' "
                                   "|| CLASSIFICACAO || ' ' || TIPO FROM CAD_COLABORADOR")),
              QStringLiteral("123450 275 VENDEDOR F"));
}

// Supplier and carrier start new rows as J with a CNPJ, the collaborator as F with a CPF; only the
// supplier checks the registration for companies alone.
const CasoJanela kJanelas[] = {
    {"Fornecedor", &ConfigFornecedor, "J", "CNPJ", "11222333000181", true},
    {"Transportadora", &ConfigTransportadora, "J", "CNPJ", "11222333000181", false},
    {"Colaborador", &ConfigColaborador, "F", "CPF", "52998224725", false},
};

// Each test name's suffix is the row's name field.
INSTANTIATE_TEST_SUITE_P(Partes, PartesJanela, ::testing::ValuesIn(kJanelas),
                         [](const ::testing::TestParamInfo<CasoJanela>& i) { return std::string(i.param.nome); });

TEST_F(RegrasParteBanco, FactoriesMakeTheThreeRegisters)
{
    entrarComoAdministrador();
    // Each factory is paired with the class name its object must report.
    const std::pair<TfrmUniversal* (*)(QWidget*), const char*> fabricas[] = {
        {&CriarFrmCadFornecedor, "TFrmCadFornecedor"},
        {&CriarFrmCadTransportadora, "TFrmCadTransportadora"},
        {&CriarFrmCadColaborador, "TFrmCadColaborador"},
    };
    for (const auto& [fabrica, classe] : fabricas) {
        // The unique_ptr deletes each form at the end of its pass.
        std::unique_ptr<TfrmUniversal> f(fabrica(nullptr));
        EXPECT_STREQ(f->metaObject()->className(), classe);
    }
}

} // namespace


namespace {

// The first-company dialog: its document and state-registration checks, the seed of the row.
class CadEmpresaNova : public RegrasParteBanco
{
protected:
    void SetUp() override
    {
        RegrasParteBanco::SetUp();
        // The table is emptied so the dialog opens as the first company.
        executar(QStringLiteral("DELETE FROM CONFIG_EMPRESAS"));
    }
    std::unique_ptr<TFrmCadEmpresa> abrir()
    {
        // Shown and activated so key clicks reach the focused editor offscreen.
        auto d = std::make_unique<TFrmCadEmpresa>(ConexaoDoPrograma());
        d->show();
        QApplication::setActiveWindow(d.get());
        d->activateWindow();
        return d;
    }
    QString empresas() { return valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")); }
};

TEST_F(CadEmpresaNova, CityStateRegistrationSeedAndLogoAtTheSave)
{
    auto d = abrir();
    // While the dialog is open, the global FrmCadEmpresa points at it.
    EXPECT_EQ(FrmCadEmpresa, d.get());
    // The dialog opens with the focus on the company name, and Return moves it on to the trade
    // name.
    EXPECT_EQ(QApplication::focusWidget(), d->edtRazaoSocial);
    QTest::keyClicks(d->edtRazaoSocial, QStringLiteral("mercado"));
    QTest::keyClick(d->edtRazaoSocial, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->edtNomeFantasia);
    d->edtSite->setFocus();
    // Typed in mixed case; the final query finds it stored in lower case.
    QTest::keyClicks(d->edtSite, QStringLiteral("WWW.Mercado.com.br"));
    // An unknown city code clears the state; a known one gives it.
    EditBuffer& b = d->QryCadEmpresa();
    // A stale state is set in the buffer so its clearing can be seen.
    b.setValue(QStringLiteral("END_IDUF"), 41);
    b.setValue(QStringLiteral("END_UF"), QStringLiteral("PR"));
    d->IDBEditDialog1->CaixaCodigo()->setFocus();
    QTest::keyClicks(d->IDBEditDialog1->CaixaCodigo(), QStringLiteral("9999999"));
    QTest::keyClick(d->IDBEditDialog1->CaixaCodigo(), Qt::Key_Tab);
    // Event passes let the code box's exit check finish.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(d->IDBEditDialog1->Nome().trimmed(), QStringLiteral("***"));
    EXPECT_TRUE(b.field(QStringLiteral("END_IDUF")).isNull());
    EXPECT_TRUE(b.field(QStringLiteral("END_UF")).isNull());
    d->IDBEditDialog1->CaixaCodigo()->clear();
    d->IDBEditDialog1->CaixaCodigo()->setFocus();
    QTest::keyClicks(d->IDBEditDialog1->CaixaCodigo(), QStringLiteral("3550308"));
    QTest::keyClick(d->IDBEditDialog1->CaixaCodigo(), Qt::Key_Tab);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(b.field(QStringLiteral("END_IDUF")).asInteger(), 35);
    EXPECT_EQ(d->edtUF->text(), QStringLiteral("SP"));

    // A registration not of SP refuses the save; an empty one passes.
    d->edtIE->setFocus();
    // The registration has a wrong last digit for SP, the state the known city just set.
    QTest::keyClicks(d->edtIE, QStringLiteral("110.042.490.115"));
    QTest::mouseClick(d->btnGravar, Qt::LeftButton);
    EXPECT_TRUE(disse(QStringLiteral("Isncrição Estadua Invalida!")));
    // result() stays 0 and no row is written after the refusal.
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(empresas(), QStringLiteral("0"));
    // Both the editor and the buffer column are emptied, so the save sees no registration and the
    // column stays null, read as "-" below.
    d->edtIE->clear();
    b.setNull(QStringLiteral("INSC_ESTADUAL"));

    // A picture lands byte for byte.
    QImage imagem(8, 4, QImage::Format_RGB32);
    imagem.fill(Qt::darkGreen);
    const QString arquivo = raiz.path() + QStringLiteral("/logo.png");
    ASSERT_TRUE(imagem.save(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // CarregarLogo loads the file and shows it, and returns false for a missing file.
    ASSERT_TRUE(d->CarregarLogo(arquivo));
    EXPECT_FALSE(d->ImgLogo->pixmap().isNull());
    EXPECT_FALSE(d->CarregarLogo(raiz.path() + QStringLiteral("/nada.png")));

    QTest::mouseClick(d->btnGravar, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Accepted) << todos();
    // One concatenation checks the seed columns the save writes; with ||, a null in any column
    // makes the whole result null, so every one must be filled.
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO || ' ' || END_IDPAIS || ' ' || NFCE_QRCODE || ' ' || PLA_CONTAS_COMISSAO || ' ' || "
                                   "PLA_CONTAS_VENDASPADRAO || ' ' || PLA_CONTAS_FORNECEDOR || ' ' || PLA_CONTAS_VENDACANCELADA "
                                   "|| ' ' || PLA_CONTAS_RECEBJUROS || ' ' || PLA_CONTAS_RECEBEMULTA || ' ' || "
                                   "PLA_CONTAS_PGTOJUROS || ' ' || PLA_CONTAS_PGTOMULTA || ' ' || PLA_CONTAS_DESC_RECEBIDO "
                                   "|| ' ' || PLA_CONTAS_DESC_CONCEDIDO || ' ' || CONF_ESTOQUENEGATIVO || ' ' || END_NOMEPAIS "
                                   "|| ' ' || REGIME_TRIB FROM CONFIG_EMPRESAS")),
              QStringLiteral("JURIDICA 1058 2 283 205 229 212 335 333 330 377 334 331 SIM BRASIL 1"));
    // The name typed in lower case is stored upper-case and the site lower-case; the city and
    // state come from the code box.
    EXPECT_EQ(valor(QStringLiteral("SELECT RAZAO_SOCIAL || '|' || SITE || '|' || END_IDCIDADE || '|' || END_IDUF || '|' || END_UF "
                                   "|| '|' || COALESCE(INSC_ESTADUAL, '-') FROM CONFIG_EMPRESAS")),
              QStringLiteral("MERCADO|www.mercado.com.br|3550308|35|SP|-"));
    Query logo(ConexaoDoPrograma(), QStringLiteral("SELECT IMG_LOGO FROM CONFIG_EMPRESAS"));
    logo.open();
    EXPECT_EQ(logo.field(QStringLiteral("IMG_LOGO")).asBytes(), bytes);
    // EmpresaGravada returns the key of the row written.
    EXPECT_EQ(d->EmpresaGravada(), valor(QStringLiteral("SELECT EMPRESA FROM CONFIG_EMPRESAS")).toInt());
    // Once the dialog is destroyed, the global pointer is null again.
    d.reset();
    EXPECT_EQ(FrmCadEmpresa, nullptr);
}

TEST_F(CadEmpresaNova, RegistryLookUpFillsTheCompanyColumns)
{
    auto d = abrir();
    d->EditCNPJ->setFocus();
    // A bare CNPJ is typed; after the look-up the editor shows it formatted.
    QTest::keyClicks(d->EditCNPJ, QStringLiteral("11222333000181"));
    servidor.enqueue(RECEITAWS, RespostaJson(RespostaGravada("receitaws-encontrado.json")));
    QTest::mouseClick(d->btnCNPJ, Qt::LeftButton);
    EXPECT_EQ(d->edtRazaoSocial->text(), QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA"));
    EXPECT_EQ(d->EditCNPJ->text(), CNPJ_LOJA);
    EXPECT_EQ(d->edtFone->text(), QStringLiteral("(11) 3333-4444"));
    // The state code comes from the reply's city.
    EXPECT_EQ(d->QryCadEmpresa().field(QStringLiteral("END_IDUF")).asInteger(), 35);
    EXPECT_TRUE(d->btnCNPJ->isEnabled());
    // A refused look-up: the standard box titled "Atenção", fields kept.
    tela.clear();
    servidor.enqueue(RECEITAWS, RespostaJson(RespostaGravada("receitaws-erro.json")));
    servidor.enqueue(BRASILAPI, RespostaJson(RespostaGravada("brasilapi-nao-encontrado.json"), 404));
    servidor.enqueue(MINHARECEITA, RespostaJson("{\"message\": \"not found\"}", 404));
    // Every source refuses; the dialog shows one standard message and keeps the fields filled by
    // the earlier look-up.
    QTest::mouseClick(d->btnCNPJ, Qt::LeftButton);
    ASSERT_EQ(tela.messages().size(), 1) << todos();
    EXPECT_EQ(tela.messages()[0].messageTitle, QStringLiteral("Atenção"));
    EXPECT_EQ(d->edtRazaoSocial->text(), QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA"));
}

// The card fee's default entry only where code 336 is that entry: a chart that gave the code to
// another entry starts the company without one.
TEST_F(CadEmpresaNova, TheCardFeeEntryIsTheDefaultOnlyWhereItIsThatEntry)
{
    // Entry 336 is removed so that each pass inserts it anew under a different name.
    executar(QStringLiteral("DELETE FROM PLANO_CONTAS_DETALHES WHERE CODIGO = 336"));
    const struct
    {
        const char* nome;
        const char* esperado;
    } casosEmpresaNovaTarifa[] = {{"TARIFAS DE CARTÃO", "336"}, {"ALUGUEL DO DEPÓSITO", ""}};
    for (const auto& c : casosEmpresaNovaTarifa) {
        // UPDATE OR INSERT ... MATCHING (CODIGO) creates or renames entry 336 as an analytic
        // account.
        executar(QStringLiteral("UPDATE OR INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO)"
                                " VALUES (336, '9.9.36', :N, 'ANALITICA') MATCHING (CODIGO)"),
                 {{"N", QString::fromUtf8(c.nome)}});
        // Each pass opens a new dialog, destroyed at the end of the pass, so the default is read
        // again.
        auto d = abrir();
        // Worked: under its card-fee name the column holds "336"; under another name it is empty.
        EXPECT_EQ(d->QryCadEmpresa().field(QStringLiteral("PLA_CONTAS_TARIFA_CARTAO")).asString(),
                  QString::fromLatin1(c.esperado))
            << c.nome;
    }
}

TEST_F(CadEmpresaNova, PersonRelabelsAndChecksACpfCancelLeavesNothing)
{
    auto d = abrir();
    // The type group holds two buttons; the second switches to a person.
    QList<QAbstractButton*> tipos = d->TipoCliente->findChildren<QAbstractButton*>();
    ASSERT_EQ(tipos.size(), 2);
    tipos.at(1)->click();
    // The document label becomes CPF.
    EXPECT_EQ(d->lblCNPJ->text(), QStringLiteral("CPF"));
    d->EditCNPJ->setFocus();
    // A CNPJ's fourteen digits typed as a CPF are refused, and the focus is kept.
    QTest::keyClicks(d->EditCNPJ, QStringLiteral("11222333000181"));
    QTest::keyClick(d->EditCNPJ, Qt::Key_Tab);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(disse(QStringLiteral("CPF inválido ou não informado!")));
    EXPECT_EQ(QApplication::focusWidget(), d->EditCNPJ);
    tela.clear();
    // The field is selected and deleted before the new digits are typed.
    d->EditCNPJ->selectAll();
    QTest::keyClick(d->EditCNPJ, Qt::Key_Delete);
    // Worked: left(3)="529", mid(4,3)="982", mid(8,3)="247" and right(2)="25" give the bare
    // "52998224725".
    QTest::keyClicks(d->EditCNPJ, CPF_ANA.left(3) + CPF_ANA.mid(4, 3) + CPF_ANA.mid(8, 3) + CPF_ANA.right(2));
    QTest::keyClick(d->EditCNPJ, Qt::Key_Tab);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(tela.messages().isEmpty()) << todos();
    // Leaving the field formats it with no message.
    EXPECT_EQ(d->EditCNPJ->text(), CPF_ANA);
    // Cancel rejects the dialog and writes no row.
    QTest::mouseClick(d->btnCancelar, Qt::LeftButton);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(empresas(), QStringLiteral("0"));
}

} // namespace


namespace {

// The customer register by keys, offscreen, for the company 1 of São Paulo.
class ClientesJanela : public JanelaParte<TFrmCadClientes>
{
protected:
    void SetUp() override
    {
        RegrasParteBanco::SetUp();
        // Company 1 is given the São Paulo city and state; the seeded final consumer takes these,
        // as the next test shows.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_IDCIDADE = 3550308, END_CIDADE = 'SAO PAULO', END_IDUF = 35, "
                                "END_UF = 'SP' WHERE EMPRESA = 1"));
        // Company 1 is made active before the window opens, and the history totals follow the
        // active company.
        empresa.DefinirEmpresaAtiva(1);
        entrarComoAdministrador();
    }
    // The customer window takes no settings record.
    TFrmCadClientes* abrir() { return mostrar(CriarFormulario<TFrmCadClientes>()); }
    // The list searched for a text, and the first row chosen for editing by F3.
    void editar(const QString& procura)
    {
        auto* edit = janela->findChild<QLineEdit*>(QStringLiteral("EditPesq"));
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, procura);
        // A fatal ASSERT in a helper ends only the helper; the calling test goes on.
        ASSERT_GE(janela->QryCadastro->rowCount(), 1);
        // F3 edits the first listed row.
        tecla(Qt::Key_F3);
        ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    }
    void sairDaEdicao()
    {
        // Primes a yes to the question before F4 leaves the edit.
        tela.answer(true);
        tecla(Qt::Key_F4);
    }
    QString clientes() { return valor(QStringLiteral("SELECT COUNT(*) FROM CAD_CLIENTES")); }
};

TEST_F(ClientesJanela, FinalConsumerSeededOnceOnAnEmptyTableWithoutAudit)
{
    // The table starts empty; opening the window adds the final consumer row.
    ASSERT_EQ(clientes(), QStringLiteral("0"));
    abrir();
    EXPECT_EQ(FrmCadClientes, janela.data());
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Clientes"));
    // Worked: one row with the name twice, FISICA, active, company 1's city and state, contributor
    // code 9, not blocked, no protest, and the three credit columns summing to 0.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME || '|' || NOME_FANTASIA || '|' || TIPO || '|' || ATIVO || '|' || END_IDCIDADE || '|' "
                                   "|| END_CIDADE || '|' || END_IDUF || '|' || END_UF || '|' || CONTRIBUINTE_ICMS || '|' || "
                                   "BLOQUEADO || '|' || PROTESTO || '|' || CAST(CREDITO_LIMITE + CREDITO_DISPONIVEL + "
                                   "CREDITO_UTILIZADO AS INTEGER) || '|' || DATACADASTRO FROM CAD_CLIENTES")),
              QStringLiteral("CONSUMIDOR FINAL|CONSUMIDOR FINAL|FISICA|SIM|3550308|SAO PAULO|35|SP|9|NAO|NAO|0|2025-07-31"));
    EXPECT_EQ(janela->QryCadastro->rowCount(), 1);
    // The seed writes no audit row.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM LOG_OPERACOES WHERE TABELA = 'CAD_CLIENTES'")), QStringLiteral("0"));
    EXPECT_TRUE(tela.messages().isEmpty());
    // Shown again, and a second window: still one.
    janela->hide();
    janela->show();
    delete janela.data();
    // Deleting the window resets the global pointer.
    EXPECT_EQ(FrmCadClientes, nullptr);
    abrir();
    EXPECT_EQ(clientes(), QStringLiteral("1"));
    // The factory builds a TFrmCadClientes, which the unique_ptr deletes.
    std::unique_ptr<TfrmUniversal> fabricada(CriarFrmCadClientes(nullptr));
    EXPECT_STREQ(fabricada->metaObject()->className(), "TFrmCadClientes");
}

TEST_F(ClientesJanela, PersonByF2CpfStoredFormattedDuplicatesRefusedOwnDocumentSilent)
{
    // Row 51 stores its CNPJ bare and row 52 its CPF formatted; the table is not empty, so no
    // final consumer is added and the count is 2.
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (51, 'EMPRESA SEM PONTOS', "
                            "'JURIDICA', '11222333000181')"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (52, 'PESSOA COM PONTOS', "
                            "'FISICA', '111.444.777-35')"));
    abrir();
    EXPECT_EQ(clientes(), QStringLiteral("2"));
    tecla(Qt::Key_F2);
    ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    // A new row is a person, with contributor code 9 and the person page shown.
    EXPECT_EQ(campo("TIPO"), QStringLiteral("FISICA"));
    EXPECT_EQ(campo("CONTRIBUINTE_ICMS"), QStringLiteral("9"));
    EXPECT_EQ(janela->PageTipo->currentWidget(), janela->PaginaPF.Paginas);
    EXPECT_TRUE(janela->RadioTipoCliente->isEnabled());
    digitar(janela->EditNome, QStringLiteral("ana"));
    // Typing stops at eleven digits.
    digitar(janela->EditCPF, QStringLiteral("529982247250"));
    EXPECT_EQ(janela->EditCPF->text(), QStringLiteral("52998224725"));
    tecla(Qt::Key_Tab);
    assentar();
    EXPECT_TRUE(tela.messages().isEmpty()) << todos();
    // Tab formats the CPF without a message.
    EXPECT_EQ(janela->EditCPF->text(), CPF_ANA);
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << todos();
    // The name typed in lower case is stored upper-case.
    EXPECT_EQ(valor(QStringLiteral("SELECT CPF_CNPJ FROM CAD_CLIENTES WHERE NOME = 'ANA'")), CPF_ANA);

    // Another customer's document, stored with or without punctuation, typed either way.
    struct Caso
    {
        bool juridica;
        const char* digitado;
        const char* texto;
    };
    // Worked: the formatted CNPJ finds the bare row 51, and the bare CPF finds the formatted row
    // 52.
    const Caso casos[] = {
        {true, "11.222.333/0001-81", "CNPJ informado já está cadastrado.\r\rCódigo: 51\rNome: EMPRESA SEM PONTOS"},
        {false, "11144477735", "CPF informado já está cadastrado.\r\rCódigo: 52\rNome: PESSOA COM PONTOS"},
    };
    for (const Caso& c : casos) {
        tela.clear();
        tecla(Qt::Key_F2);
        if (c.juridica)
            janela->RadioTipoCliente->findChildren<QAbstractButton*>().at(0)->click();
        EXPECT_EQ(janela->PageTipo->currentWidget(), (c.juridica ? janela->PaginaPJ : janela->PaginaPF).Paginas);
        TCampoTexto* edit = c.juridica ? janela->EditCNPJ : janela->EditCPF;
        digitar(edit, QString::fromUtf8(c.digitado));
        tecla(Qt::Key_Tab);
        assentar();
        ASSERT_EQ(tela.messages().size(), 1) << todos();
        EXPECT_TRUE(tela.messages()[0].text.endsWith(QString::fromUtf8(c.texto))) << todos();
        // The duplicate message carries the customer register's title.
        EXPECT_EQ(tela.messages()[0].messageTitle, QStringLiteral("Cadastro de Cliente"));
        EXPECT_TRUE(campo("CPF_CNPJ").isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        // Leaves the new row so the next case starts from browsing.
        sairDaEdicao();
    }

    // The record's own document: nothing said; F3 locks type and document.
    tela.clear();
    // Editing ANA disables the type group and makes both document fields read-only.
    editar(QStringLiteral("ANA"));
    EXPECT_FALSE(janela->RadioTipoCliente->isEnabled());
    EXPECT_TRUE(janela->EditCPF->isReadOnly());
    EXPECT_TRUE(janela->EditCNPJ->isReadOnly());
    janela->EditCPF->setFocus();
    tecla(Qt::Key_Tab);
    assentar();
    // Only the save's message follows.
    tecla(Qt::Key_F5);
    ASSERT_EQ(tela.messages().size(), 1) << todos();
    EXPECT_TRUE(tela.messages()[0].text.endsWith(QStringLiteral("Registro alterado com sucesso!")));
}

TEST_F(ClientesJanela, RequiredFieldsAndAnInvalidDocumentKeepTheRecord)
{
    abrir();
    struct Caso
    {
        const char* nome;
        const char* tipo;
        const char* documento;
        const char* mensagem;  // nullptr: saved
    };
    // Worked: a blank name is refused first; a person or a company without a document gets its own
    // message; a wrong CPF is refused; type ESTRANGEIRO with no document saves.
    const Caso casos[] = {
        {"  ", "FISICA", "529.982.247-25", "O campo NOME é obrigatório!"},
        {"PESSOA", "FISICA", nullptr, "O CPF é obrigatório para Pessoa Física!"},
        {"EMPRESA", "JURIDICA", nullptr, "O CNPJ é obrigatório para Pessoa Jurídica!"},
        {"PESSOA", "FISICA", "52998224726", "CPF inválido ou não informado!"},
        {"OUTRO TIPO", "ESTRANGEIRO", nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        tela.clear();
        tecla(Qt::Key_F2);
        janela->QryCadastro->setValue(QStringLiteral("NOME"), QString::fromUtf8(c.nome));
        janela->QryCadastro->setValue(QStringLiteral("TIPO"), QString::fromUtf8(c.tipo));
        // A missing document is a null QVariant, not an empty text.
        janela->QryCadastro->setValue(QStringLiteral("CPF_CNPJ"), c.documento ? QVariant(QString::fromUtf8(c.documento)) : QVariant());
        tecla(Qt::Key_F5);
        if (!c.mensagem) {
            EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << c.tipo << todos();
            continue;
        }
        EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao) << c.mensagem;
        EXPECT_TRUE(disse(QString::fromUtf8(c.mensagem))) << todos();
        sairDaEdicao();
    }
    // Worked: the final consumer seeded on opening plus the one saved row gives 2.
    EXPECT_EQ(clientes(), QStringLiteral("2"));
}

TEST_F(ClientesJanela, CompanyRegistrationCheckedByButtonAndF5PersonsNever)
{
    abrir();
    for (const char* tipo : {"JURIDICA", "FISICA"}) {
        // Pass 0 saves by the button and pass 1 by F5, each with a different valid document so no
        // duplicate is raised.
        for (int vez = 0; vez < 2; ++vez) {
            tela.clear();
            tecla(Qt::Key_F2);
            const QString nome = QStringLiteral("%1 %2").arg(QString::fromLatin1(tipo)).arg(vez);
            janela->QryCadastro->setValue(QStringLiteral("NOME"), nome);
            janela->QryCadastro->setValue(QStringLiteral("TIPO"), QString::fromLatin1(tipo));
            janela->QryCadastro->setValue(QStringLiteral("CPF_CNPJ"), vez == 0 ? CNPJ_LOJA : QStringLiteral("11.444.777/0001-61"));
            // For a person, the document is replaced by a valid CPF.
            if (QString::fromLatin1(tipo) == QLatin1String("FISICA"))
                janela->QryCadastro->setValue(QStringLiteral("CPF_CNPJ"), vez == 0 ? CPF_ANA : QStringLiteral("111.444.777-35"));
            janela->QryCadastro->setValue(QStringLiteral("END_UF"), QStringLiteral("SP"));
            // The last digit is wrong for SP.
            janela->QryCadastro->setValue(QStringLiteral("INSC_ESTADUAL"), QStringLiteral("110.042.490.115"));
            if (vez == 0)
                QTest::mouseClick(janela->btnSalvar, Qt::LeftButton);
            else
                tecla(Qt::Key_F5);
            // Only a company's registration is checked; a person saves with the wrong one.
            const bool empresaChecada = QString::fromLatin1(tipo) == QLatin1String("JURIDICA");
            EXPECT_EQ(disse(QStringLiteral("Inscrição Estadual Inválida!")), empresaChecada) << tipo << vez << todos();
            if (!empresaChecada) {
                EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << todos();
                continue;
            }
            EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
            EXPECT_EQ(tela.messages().last().iconKind, QStringLiteral("ERRO"));
            // Pass 0 empties the registration and pass 1 corrects it, so the column reads "-"
            // (null) or digits.
            janela->QryCadastro->setValue(QStringLiteral("INSC_ESTADUAL"),
                                          vez == 0 ? QVariant() : QVariant(QStringLiteral("110.042.490.114")));
            tecla(Qt::Key_F5);
            EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << todos();
            EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(INSC_ESTADUAL, '-') FROM CAD_CLIENTES WHERE NOME = :N"), {{"N", nome}}),
                      vez == 0 ? QStringLiteral("-") : QStringLiteral("110042490114"));
        }
    }
}

TEST_F(ClientesJanela, LookUpsAndCityCodeFillTheCustomer)
{
    abrir();
    tecla(Qt::Key_F2);
    // The postal code of a city outside the table: the address, a word on it, the code kept.
    janela->QryCadastro->setValue(QStringLiteral("END_CEP"), QStringLiteral("01310100"));
    nlohmann::json j = nlohmann::json::parse(RespostaGravada("viacep-encontrado.json").toStdString());
    j["localidade"] = "Vila Sem Nome";
    j["ibge"] = "";
    servidor.enqueue(VIACEP, RespostaJson(QByteArray::fromStdString(j.dump())));
    // The person page's CEP button runs the look-up.
    QTest::mouseClick(janela->PaginaPF.btnBuscaCep, Qt::LeftButton);
    EXPECT_EQ(campo("END_ENDERECO"), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(campo("END_BAIRRO"), QStringLiteral("Bela Vista"));
    EXPECT_EQ(campo("END_CIDADE"), QStringLiteral("Vila Sem Nome"));
    EXPECT_EQ(campo("END_UF"), QStringLiteral("SP"));
    EXPECT_TRUE(janela->QryCadastro->field(QStringLiteral("END_IDCIDADE")).isNull());
    ASSERT_EQ(tela.messages().size(), 1) << todos();
    EXPECT_EQ(tela.messages()[0].iconKind, QStringLiteral("INFO"));
    EXPECT_TRUE(disse(QStringLiteral("Cidade não encontrada no cadastro: Vila Sem Nome/SP")));

    // A company's registry look-up: its fields and its state.
    tela.clear();
    // The type switches to a company before the CNPJ look-up.
    janela->RadioTipoCliente->findChildren<QAbstractButton*>().at(0)->click();
    digitar(janela->EditCNPJ, QStringLiteral("11222333000181"));
    servidor.enqueue(RECEITAWS, RespostaJson(RespostaGravada("receitaws-encontrado.json")));
    QTest::mouseClick(janela->btnCNPJ, Qt::LeftButton);
    EXPECT_EQ(campo("NOME"), QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA"));
    EXPECT_EQ(campo("CPF_CNPJ"), CNPJ_LOJA);
    EXPECT_EQ(campo("END_IDUF"), QStringLiteral("35"));
    EXPECT_TRUE(janela->btnCNPJ->isEnabled());
    EXPECT_TRUE(disse(QStringLiteral("CNPJ consultado com sucesso!"))) << todos();

    // The company page's city code: an unknown one clears the state.
    digitar(janela->IDBEditDialog2->CaixaCodigo(), QStringLiteral("9"));
    // The "9" typed first gives the box focus and text, which is then selected so the seven nines
    // replace it.
    janela->IDBEditDialog2->CaixaCodigo()->selectAll();
    QTest::keyClicks(janela->IDBEditDialog2->CaixaCodigo(), QStringLiteral("9999999"));
    tecla(Qt::Key_Tab);
    assentar();
    // The company page's box shows "***" and clears both state columns.
    EXPECT_EQ(janela->IDBEditDialog2->Nome().trimmed(), QStringLiteral("***"));
    EXPECT_TRUE(janela->QryCadastro->field(QStringLiteral("END_IDUF")).isNull());
    EXPECT_TRUE(janela->QryCadastro->field(QStringLiteral("END_UF")).isNull());
}

TEST_F(ClientesJanela, EscWithAnInvalidDocumentAsksOnlyTheFrameworksQuestion)
{
    abrir();
    tecla(Qt::Key_F2);
    digitar(janela->EditNome, QStringLiteral("X"));
    // An invalid CPF; Escape asks only the cancel question, and the insert ends.
    digitar(janela->EditCPF, QStringLiteral("123"));
    tela.answer(true);
    tecla(Qt::Key_Escape);
    assentar();
    ASSERT_EQ(tela.messages().size(), 1) << todos();
    EXPECT_EQ(tela.messages()[0].messageTitle, QStringLiteral("Confirmar Cancelamento"));
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
}

// Orders, sales and receivables of two companies and two customers.
TEST_F(ClientesJanela, CadaNumeroPelaRegra_HistoryOfTheActiveCompanyCountsItsSalesInForceOnBothPages)
{
    // A second company, so that its rows can be shown to be left out.
    inserirEmpresa(2, QStringLiteral("FILIAL"));
    // Customers 61 (a person) and 62 (a company) get orders, sales and titles; 63 gets none.
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (61, 'COMPRADOR', 'FISICA', :D)"),
             {{"D", CPF_ANA}});
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (62, 'ATACADO', 'JURIDICA', :D)"),
             {{"D", CNPJ_LOJA}});
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO) VALUES (63, 'SEM PEDIDOS', 'FISICA')"));
    struct Pedido
    {
        int empresa, cliente;
        int qtde;
        qint64 centavos;
    };
    const Pedido pedidos[] = {{1, 61, 1, 100000}, {1, 61, 2, 23450}, {2, 61, 7, 9900},
                              {1, 62, 1, 100000}, {1, 62, 2, 23450}, {1, 63, 0, 0}};
    // The row for customer 63 is skipped, so it has no orders; the company 2 order for 61 is
    // inserted but is not the active company's.
    for (const Pedido& p : pedidos)
        if (p.cliente != 63)
            executar(QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, CLIENTE, DATA, QTDE_TOTAL, VLR_TOTAL) "
                                    "VALUES (:E, :C, '2025-07-10', :Q, :T)"),
                     {{"E", p.empresa}, {"C", p.cliente}, {"Q", QVariant::fromValue(Currency::fromInt64(p.qtde))},
                      {"T", QVariant::fromValue(Currency::fromScaled(p.centavos, 2))}});
    // The sales made out to them, as the counter writes a concluded non-fiscal sale, each with
    // one item; a cancelled one and one still open at the counter count nothing, nor do the
    // orders above that never became a sale.
    struct Venda
    {
        int empresa, cliente;
        const char* status;
        const char* operacao;
        int qtde;
        qint64 centavos;
    };
    const Venda vendas[] = {{1, 61, "FATURADO", "SAIDA", 1, 100000}, {1, 61, "FATURADO", "SAIDA", 2, 23450},
                            {2, 61, "FATURADO", "SAIDA", 7, 9900},   {1, 61, "CANCELADO", "CANCELADO", 4, 5000},
                            {1, 61, "ABERTO", "SAIDA", 5, 6000},     {1, 62, "FATURADO", "SAIDA", 3, 123450}};
    // Sale codes start at 901.
    int codigo = 900;
    for (const Venda& v : vendas) {
        ++codigo;
        const QVariant total = QVariant::fromValue(Currency::fromScaled(v.centavos, 2));
        // Each sale is inserted open as a counter sale, whatever its final state.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, TIPO_NF, MODELO, SERIE, CUPOM, STATUS, "
                                "OPERACAO, NFE_TRANSMITIDO, EMISSAO, TOTAL_NF) VALUES (:V, :E, :C, 'PDV', 'PDV', 'PDV', "
                                "'SIM', 'ABERTO', 'SAIDA', 'NAO', '2025-07-10', :T)"),
                 {{"V", codigo}, {"E", v.empresa}, {"C", v.cliente}, {"T", total}});
        // Its item rung up while it was open, then its state.
        executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, DESCRICAO, QUANTIDADE, VLR_TOTAL, STATUS) "
                                "VALUES (:V, 1, :E, 'ITEM', :Q, :T, 'N')"),
                 {{"V", codigo}, {"E", v.empresa}, {"Q", QVariant::fromValue(Currency::fromInt64(v.qtde))}, {"T", total}});
        // Levar then sets STATUS and OPERACAO on the sale through the program's connection.
        SituacaoDeTeste::Levar(dm.DBConexao, codigo,
                               {{QStringLiteral("STATUS"), QString::fromLatin1(v.status), {}},
                                {QStringLiteral("OPERACAO"), QString::fromLatin1(v.operacao), {}}});
    }
    struct Titulo
    {
        int empresa, cliente;
        qint64 valor;
        qint64 pago;  // -1: NULL
    };
    // Worked for 61 at company 1: due 500,00 + 734,50 = 1.234,50, paid 500,00 + 100,25 = 600,25,
    // balance 634,25; the company 2 title is left out.
    const Titulo titulos[] = {{1, 61, 50000, 50000}, {1, 61, 73450, 10025}, {2, 61, 5000, 0},
                              {1, 62, 50000, 50000}, {1, 62, 73450, 10025}, {1, 62, 1000, -1}};
    for (const Titulo& t : titulos)
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, DATA, VENCIMENTO, VALOR, VALOR_PAGO) "
                                "VALUES (:E, :C, '2025-07-10', '2025-08-10', :V, :P)"),
                 {{"E", t.empresa}, {"C", t.cliente}, {"V", QVariant::fromValue(Currency::fromScaled(t.valor, 2))},
                  {"P", t.pago >= 0 ? QVariant::fromValue(Currency::fromScaled(t.pago, 2)) : QVariant()}});
    abrir();
    struct Caso
    {
        const char* procura;
        bool juridica;
        int pedidos, titulos;
        const char* rotulos;
    };
    // Worked: for COMPRADOR only company 1's FATURADO SAIDA sales count, 1 + 2 = 3 items and
    // 1.000,00 + 234,50 = 1.234,50, while the company 2, cancelled and open sales count nothing.
    // ATACADO has one sale of 3 for 1.234,50; its titles sum 500,00 + 734,50 + 10,00 = 1.244,50,
    // the null payment counts as nothing, so the balance is 1.244,50 − 600,25 = 644,25.
    const Caso casos[] = {
        {"COMPRADOR", false, 2, 2,
         "Quantidade Vendida: 3|Total Vendas: R$ 1.234,50|A Receber: R$ 1.234,50|Recebidos: R$ 600,25|Saldo a Receber: R$ 634,25"},
        {"ATACADO", true, 2, 3,
         "Quantidade Vendida: 3|Total Vendas: R$ 1.234,50|A Receber: R$ 1.244,50|Recebidos: R$ 600,25|Saldo a Receber: R$ 644,25"},
        {"SEM", false, 0, 0,
         "Quantidade Vendida: 0|Total Vendas: R$ 0,00|A Receber: R$ 0,00|Recebidos: R$ 0,00|Saldo a Receber: R$ 0,00"},
    };
    for (const Caso& c : casos) {
        editar(QString::fromLatin1(c.procura));
        const TFrmCadClientes::TPaginaTipo& pagina = c.juridica ? janela->PaginaPJ : janela->PaginaPF;
        // The page shown matches the customer's type.
        ASSERT_EQ(janela->PageTipo->currentWidget(), pagina.Paginas) << c.procura;
        pagina.Paginas->setCurrentWidget(pagina.Historico);
        // The person and company pages show the same totals whichever page is current.
        for (const TFrmCadClientes::TPaginaTipo* p : {&janela->PaginaPF, &janela->PaginaPJ})
            EXPECT_EQ(QStringList({p->LblQuantidade->text(), p->LblVendas->text(), p->LblReceber->text(), p->LblPago->text(),
                                   p->LblSaldoReceber->text()})
                          .join(u'|'),
                      QString::fromLatin1(c.rotulos)) << c.procura;
        // Grid names end in PF or PJ after their page.
        auto* pedidosGrade = pagina.Historico->findChild<QTableView*>(QStringLiteral("GridPedido") + (c.juridica ? "PJ" : "PF"));
        auto* titulosGrade = pagina.Historico->findChild<QTableView*>(QStringLiteral("GridCtaReceber") + (c.juridica ? "PJ" : "PF"));
        ASSERT_NE(pedidosGrade, nullptr);
        ASSERT_NE(titulosGrade, nullptr);
        // Two order rows for each buyer at company 1, none for SEM PEDIDOS.
        EXPECT_EQ(pedidosGrade->model()->rowCount(), c.pedidos) << c.procura;
        // The orders of every state are listed: the caption says so, the totals count sales.
        auto* grupoPedidos = qobject_cast<QGroupBox*>(pedidosGrade->parentWidget());
        ASSERT_NE(grupoPedidos, nullptr);
        EXPECT_EQ(grupoPedidos->title(), QStringLiteral("Histórico de Pedidos (todas as situações)"));
        EXPECT_EQ(titulosGrade->model()->rowCount(), c.titulos) << c.procura;
        // The titles shown add up to the label; the order date is shown.
        Currency receber;
        const QueryModel& qp = janela->Logica().QryPedido();
        // Every listed order shows its date column, formatted day/month/year.
        for (int i = 0; i < qp.rowCount(); ++i) {
            const int coluna = qp.columnIndex(QStringLiteral("DATA_PEDIDO"));
            EXPECT_FALSE(pedidosGrade->isColumnHidden(coluna));
            EXPECT_EQ(qp.data(qp.index(i, coluna)).toString(), QStringLiteral("10/07/2025"));
        }
        const QueryModel& qr = janela->Logica().QryCtaReceber();
        // The listed titles' VALOR must add up to the Receber total the logic holds.
        for (int i = 0; i < qr.rowCount(); ++i)
            receber += qr.field(i, QStringLiteral("VALOR")).asCurrency();
        EXPECT_EQ(receber, janela->Logica().Totais().Receber);
        // The first page is restored before leaving the edit.
        pagina.Paginas->setCurrentIndex(0);
        sairDaEdicao();
    }
}

// The customer register searched as the shop types: names with their blanks, accents and
// punctuation as typed; the CPF or CNPJ and the phones by their digits, however either side is
// written.
class EstoqueComoALojaPesquisa : public ClientesJanela
{
protected:
    // The names listed after typing `texto` in the search box ("Ativos").
    QStringList procurar(const QString& texto)
    {
        auto* edit = janela->findChild<QLineEdit*>(QStringLiteral("EditPesq"));
        edit->setFocus();
        edit->clear();
        // Typed key by key; a letter outside ASCII comes as the keyboard sends it, a key event
        // carrying its text.
        for (const QChar c : texto) {
            // ASCII goes through QTest::keyClick as a Latin-1 char; any other letter goes as a
            // press and a release carrying its text, as a keyboard sends it.
            if (c.unicode() < 128) {
                QTest::keyClick(edit, c.toLatin1());
                continue;
            }
            QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent solta(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &aperta);
            QApplication::sendEvent(edit, &solta);
        }
        // The box must hold exactly the intended text, so the search ran on it.
        EXPECT_EQ(edit->text(), texto);
        QStringList nomes;
        // Names of the listed rows, sorted so the order of the rows does not matter.
        for (int i = 0; i < janela->QryCadastro->rowCount(); ++i)
            nomes.append(janela->QryCadastro->model().field(i, QStringLiteral("NOME")).asString());
        nomes.sort();
        return nomes;
    }
};

TEST_F(EstoqueComoALojaPesquisa, NamesAreSearchedWithTheirBlanksAndDocumentsByTheirDigits)
{
    const struct
    {
        int codigo;
        const char* nome;
        const char* documento;
        const char* fone;
        const char* celular;
    } clientes[] = {
        {71, "JOAO SILVA", "111.444.777-35", "(11) 3333-4444", ""},
        {72, "JOAOSILVA", "", "", "11 98765-4321"},
        {73, "JOÃO DA SILVA", "529.982.247-25", "", ""},
        {74, "MERCADO ARROZ TIPO 1", "11222333000181", "", ""},
        {75, "J. J. MODAS LTDA", "11.444.777/0001-61", "3333-5555", ""},
    };
    // All five rows are inserted before the window opens, so the table is not empty and no final
    // consumer joins the list; the empty search lists exactly these five.
    for (const auto& c : clientes)
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, TIPO, CPF_CNPJ, FONE, CELULAR) "
                                "VALUES (:C, :N, 'FISICA', :D, :F, :M)"),
                 {{"C", c.codigo}, {"N", QString::fromUtf8(c.nome)}, {"D", QString::fromUtf8(c.documento)},
                  {"F", QString::fromUtf8(c.fone)}, {"M", QString::fromUtf8(c.celular)}});
    abrir();
    // Worked: "ARROZTIPO" and "JJ" find nothing because blanks and dots in names are kept; "joao"
    // and "JOÃO" find both spellings; "777-35" matches part of the formatted CPF by digits; "3333"
    // is in two phones; "./-" has no digits and no name contains it.
    const struct
    {
        const char* texto;
        QStringList nomes;
    } casos[] = {
        {"JOAO SILVA", {"JOAO SILVA"}},
        {"joao", {"JOAO SILVA", "JOAOSILVA", "JOÃO DA SILVA"}},
        {"ARROZ TIPO", {"MERCADO ARROZ TIPO 1"}},
        {"arroz tipo 1", {"MERCADO ARROZ TIPO 1"}},
        {"ARROZTIPO", {}},
        // Without regard to accents, either way.
        {"JOÃO", {"JOAO SILVA", "JOAOSILVA", "JOÃO DA SILVA"}},
        {"joão da", {"JOÃO DA SILVA"}},
        {"DA SILVA", {"JOÃO DA SILVA"}},
        {"J. J.", {"J. J. MODAS LTDA"}},
        {"JJ", {}},
        // A CPF or CNPJ stored formatted or not, typed formatted or not, whole or in part.
        {"111.444.777-35", {"JOAO SILVA"}},
        {"11144477735", {"JOAO SILVA"}},
        {"777-35", {"JOAO SILVA"}},
        {"11.222.333/0001-81", {"MERCADO ARROZ TIPO 1"}},
        {"11444777000161", {"J. J. MODAS LTDA"}},
        // Phones alike; "3333" is in two of them.
        {"(11) 3333-4444", {"JOAO SILVA"}},
        {"33334444", {"JOAO SILVA"}},
        {"3333", {"J. J. MODAS LTDA", "JOAO SILVA"}},
        {"98765 4321", {"JOAOSILVA"}},
        // Punctuation alone is no document, and no name has it.
        {"./-", {}},
        {"", {"J. J. MODAS LTDA", "JOAO SILVA", "JOAOSILVA", "JOÃO DA SILVA", "MERCADO ARROZ TIPO 1"}},
    };
    for (const auto& c : casos) {
        // The expected names are sorted the same way as procurar's result.
        QStringList esperados = c.nomes;
        esperados.sort();
        EXPECT_EQ(procurar(QString::fromUtf8(c.texto)), esperados) << c.texto;
    }
    // No search raises a message.
    EXPECT_TRUE(tela.messages().isEmpty()) << todos();
}

} // namespace
