/*
 * Tests TSessaoEmpresa, which reads a company row from CONFIG_EMPRESAS and that company's rows
 * from CONFIG_TERMINAIS into TDadosEmpresa and TDadosTerminal records. It also tests the helper
 * methods of those records and of TCartaoPagamento. The field-mapping test relies on the
 * ZAVO_CAMPOS_DADOS_EMPRESA and ZAVO_CAMPOS_DADOS_TERMINAL lists, which expand one callback per
 * field. The same running index is used when binding and when checking, so every column receives a
 * value that no other column has. The fixture supplies the connection dm, the session empresa, the
 * recording presenter tela and SQL helpers. Failures are expected to show up as presenter messages
 * and log lines rather than as exceptions.
 */
#include "core/TSessaoEmpresa.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

// A value of each field type that differs from field to field (texts fit a 'SIM'/'NAO' column).
template <class T>
T distinto(int i);
// For example, index 5 gives 1005. The company's EMPRESA field is bound at index 0, which is why
// the session later opens company 1000.
template <>
int distinto<int>(int i)
{
    return 1000 + i;
}
// For example, index 2 gives "v2".
template <>
QString distinto<QString>(int i)
{
    return u'v' + QString::number(i);
}
// Every bool field gets true, because ligarDistinto binds bools as the text 'SIM'.
template <>
bool distinto<bool>(int)
{
    return true;
}
// Each index gives a different day, counted i days after the fixed base day.
template <>
TDateTime distinto<TDateTime>(int i)
{
    return TDateTime::fromDate(QDate(2020, 1, 1).addDays(i));
}
// The raw value keeps a fractional part. For example, index 1 gives the raw value 11234.
template <>
Currency distinto<Currency>(int i)
{
    return Currency::fromRaw(10000 * i + 1234);
}
// Adding 0.25 gives a value that is exact in binary, so the round trip through a Currency
// parameter compares equal.
template <>
double distinto<double>(int i)
{
    return i + 0.25;
}
// A fixed nine-byte prefix that contains a zero byte, followed by the decimal index. This checks
// that binary data holding a zero byte is read back whole.
template <>
QByteArray distinto<QByteArray>(int i)
{
    return QByteArray("\x89PNG\r\n\x1a\n\0", 9) + QByteArray::number(i);
}

// Bools are bound as 'SIM' and doubles through setCurrency, so both match the column types. Every
// other type goes through the fixture's generic QVariant binding.
template <class T>
void ligarDistinto(Parameter& p, int i)
{
    const T v = distinto<T>(i);
    if constexpr (std::is_same_v<T, bool>)
        p.setString(QStringLiteral("SIM"));
    else if constexpr (std::is_same_v<T, double>)
        p.setCurrency(Currency::fromDouble(v));
    else
        TestSessoes::ligarValor(p, QVariant::fromValue(v));
}

// Builds an INSERT whose named parameters are the column names. For example, table T with columns
// A and B gives "INSERT INTO T (A, B) VALUES (:A, :B)". ZAVO_LIGAR depends on this when it finds a
// parameter by the field's name.
QString insercao(const QString& tabela, const QStringList& colunas)
{
    return QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (:") + colunas.join(QStringLiteral(", :")) + u')';
}

class SessaoEmpresaTest : public TestSessoes
{
protected:
    // The column a schema upgrade adds, when the test database was made without the upgrades.
    void garantirColunasDasAtualizacoes()
    {
        // The column is added only if it is absent, so calling this again changes nothing.
        // Afterwards the table's columns match TDadosEmpresa::Colunas() in the test below.
        executar(QStringLiteral(
            "EXECUTE BLOCK AS BEGIN IF (NOT EXISTS(SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
            "RDB$RELATION_NAME = 'CONFIG_EMPRESAS' AND RDB$FIELD_NAME = 'GERA_REFORMA_TRIBUTARIA')) THEN "
            "EXECUTE STATEMENT 'ALTER TABLE CONFIG_EMPRESAS ADD GERA_REFORMA_TRIBUTARIA FBOOLEAN DEFAULT ''NAO'''; END"));
    }

    // Returns the table's trimmed column names in ascending order, so the caller must sort the
    // expected list too.
    QStringList colunasDaTabela(const QString& tabela)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                             "RDB$RELATION_NAME = :T ORDER BY 1"));
        q.param(QStringLiteral("T")).setString(tabela);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r.append(q.field(0).asString());
        return r;
    }

    // Only these four columns are given, so every other terminal column takes its database
    // default.
    void terminal(int codigoEmpresa, const QString& nome, const QString& ip, const QString& caixa)
    {
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (:E, :N, :I, :C)"),
                 {{"E", codigoEmpresa}, {"N", nome}, {"I", ip}, {"C", caixa}});
    }
};

// Sorts a copy, so the order of Colunas() can be compared with the alphabetical list from
// colunasDaTabela.
QStringList ordenada(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Used as the second callback of ZAVO_CAMPOS_DADOS_EMPRESA. The entries it receives get no binding
// and no check, but they still advance i, so each field keeps the same index in every expansion.
#define ZAVO_PULAR(nome, Tipo, reset) ++i;

// Each table must have exactly the columns the record declares. A row whose every field holds a
// distinct value must then land in the matching record fields, which shows that no two fields are
// mapped to the same column.
TEST_F(SessaoEmpresaTest, CadaColunaChegaAoSeuCampo)
{
    garantirColunasDasAtualizacoes();
    EXPECT_EQ(colunasDaTabela(QStringLiteral("CONFIG_EMPRESAS")), ordenada(TDadosEmpresa::Colunas()));
    EXPECT_EQ(colunasDaTabela(QStringLiteral("CONFIG_TERMINAIS")), ordenada(TDadosTerminal::Colunas()));

    {
        Query q(dm.DBConexao, insercao(QStringLiteral("CONFIG_EMPRESAS"), TDadosEmpresa::Colunas()));
        int i = 0;
// Finds each parameter by the field's name, and i++ gives the next field the next distinct value.
#define ZAVO_LIGAR(nome, Tipo, reset) ligarDistinto<Tipo>(q.param(QStringLiteral(#nome)), i++);
        ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_LIGAR, ZAVO_PULAR)
        q.execute();
    }
    {
        Query q(dm.DBConexao, insercao(QStringLiteral("CONFIG_TERMINAIS"), TDadosTerminal::Colunas()));
        int i = 0;
        // The terminal list takes only one callback, so every terminal field is bound.
        ZAVO_CAMPOS_DADOS_TERMINAL(ZAVO_LIGAR)
#undef ZAVO_LIGAR
        q.param(QStringLiteral("EMPRESA")).setInteger(1000);
        q.execute();
    }
    {
        // The PIX account is read only when it is a bank account of the company itself: the
        // account its value names is created for company 1000, as the accounts window does.
        int pix = -1;
        // Recomputes PIX_IDBANCO's index by walking the same list, so the account code equals the
        // value bound to that field (index k gives 1000 + k).
        int i = 0;
#define ZAVO_ACHAR(nome, Tipo, reset)                                                              \
    if (QStringLiteral(#nome) == QLatin1String("PIX_IDBANCO"))                                     \
        pix = i;                                                                                   \
    ++i;
        ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_ACHAR, ZAVO_PULAR)
#undef ZAVO_ACHAR
        ASSERT_GE(pix, 0);
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA)"
                                             " VALUES (:C, 1000, 'CONTA PIX')"));
        q.param(QStringLiteral("C")).setInteger(distinto<int>(pix));
        q.execute();
    }

    // Company 1000 is the row inserted above, because EMPRESA is bound at index 0.
    empresa.DefinirEmpresaAtiva(1000);
    // No message means the company and its terminals loaded without error.
    ASSERT_TRUE(tela.messages().isEmpty());
    const TDadosEmpresa& d = empresa.DadosEmpresa();
    int i = 0;
// Compares each field with the value bound at the same index, and names the field on failure.
#define ZAVO_CONFERIR(nome, Tipo, reset) EXPECT_EQ(d.nome, distinto<Tipo>(i++)) << #nome;
    ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_CONFERIR, ZAVO_PULAR)
#undef ZAVO_CONFERIR
    EXPECT_EQ(d.GeradorDANFE, QStringLiteral("FORTESREPORT"));

    ASSERT_EQ(empresa.TerminaisDisponiveis().size(), 1);
    const TDadosTerminal& t = empresa.TerminaisDisponiveis().first();
    i = 0;
// EMPRESA is skipped because it was overridden to 1000 after binding, but ++i still runs so the
// other indexes stay aligned.
#define ZAVO_CONFERIR(nome, Tipo, reset)                                                           \
    if (QStringLiteral(#nome) != QLatin1String("EMPRESA")) {                                       \
        EXPECT_EQ(t.nome, distinto<Tipo>(i)) << #nome;                                             \
    }                                                                                              \
    ++i;
    ZAVO_CAMPOS_DADOS_TERMINAL(ZAVO_CONFERIR)
#undef ZAVO_CONFERIR
    EXPECT_EQ(t.EMPRESA, 1000);
}

// NULL columns must read as empty, zero, false or null. They do not take the defaults that Limpar
// sets, such as "BRASIL" and "USB", which are checked further down.
TEST_F(SessaoEmpresaTest, NulosSaoLidosComoVazioEZero)
{
    garantirColunasDasAtualizacoes();
    QStringList colunas = TDadosEmpresa::Colunas();
    colunas.removeOne(QStringLiteral("EMPRESA"));
    // repeated(n) gives n copies of ", NULL". With the company code first, every other column is
    // NULL.
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, ") + colunas.join(QStringLiteral(", "))
             + QStringLiteral(") VALUES (3") + QStringLiteral(", NULL").repeated(colunas.size()) + u')');
    QStringList colunasTerminal = TDadosTerminal::Colunas();
    colunasTerminal.removeOne(QStringLiteral("EMPRESA"));
    // NOME is given as 'CX1' rather than NULL, so the terminal row still has a name.
    colunasTerminal.removeOne(QStringLiteral("NOME"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, ") + colunasTerminal.join(QStringLiteral(", "))
             + QStringLiteral(") VALUES (3, 'CX1'") + QStringLiteral(", NULL").repeated(colunasTerminal.size()) + u')');

    empresa.DefinirEmpresaAtiva(3);
    const TDadosEmpresa& d = empresa.DadosEmpresa();
    EXPECT_EQ(d.EMPRESA, 3);
    EXPECT_EQ(d.REGIME_TRIB, 0);
    EXPECT_EQ(d.END_IDPAIS, 0);
    EXPECT_EQ(d.END_NOMEPAIS, QString());
    EXPECT_EQ(d.NFCE_SERIE, QString());
    EXPECT_FALSE(d.EMAIL_SSLTSL);
    EXPECT_TRUE(d.DATA_ABERTURA.isNull());
    EXPECT_TRUE(d.IMG_LOGO.isEmpty());
    ASSERT_EQ(empresa.TerminaisDisponiveis().size(), 1);
    const TDadosTerminal& t = empresa.TerminaisDisponiveis().first();
    EXPECT_EQ(t.PORTA, QString());
    EXPECT_EQ(t.VELOCIDADE, 0);
    EXPECT_EQ(t.MARGEM_DIREITA, 0.0);
    EXPECT_EQ(t.VBCUFDEST, Currency());
    EXPECT_TRUE(t.DT_ULTIMA_ATUALIZACAO.isNull());
}

// Loading a company must replace every field, including the logo and flags, instead of keeping
// values from the previously active company.
TEST_F(SessaoEmpresaTest, EmpresaSemLogoDepoisDeOutraComLogoFicaSemLogo)
{
    inserirEmpresa(1, QStringLiteral("Matriz"));
    inserirEmpresa(2, QStringLiteral("Filial"));
    inserirEmpresa(3, QStringLiteral("Outra"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET IMG_LOGO = :L WHERE EMPRESA = 1"),
             {{"L", QByteArray("\x89PNG-logo-da-matriz")}});
    // Company 3 stores an empty byte array rather than leaving the logo untouched.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET IMG_LOGO = :L WHERE EMPRESA = 3"), {{"L", QByteArray()}});
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SSLTSL = 'SIM' WHERE EMPRESA = 1"));

    empresa.DefinirEmpresaAtiva(1);
    EXPECT_EQ(empresa.DadosEmpresa().IMG_LOGO, QByteArray("\x89PNG-logo-da-matriz"));
    empresa.DefinirEmpresaAtiva(2);
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 2);
    EXPECT_TRUE(empresa.DadosEmpresa().IMG_LOGO.isEmpty());
    EXPECT_FALSE(empresa.DadosEmpresa().EMAIL_SSLTSL);
    // Switching back to a company with a logo first makes sure that an empty logo does not keep
    // the earlier one.
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirEmpresaAtiva(3);
    EXPECT_TRUE(empresa.DadosEmpresa().IMG_LOGO.isEmpty());
}

// An unknown code leaves no company selected and a zeroed record. It produces exactly one error
// box and one system log line, whose last field is 0.
TEST_F(SessaoEmpresaTest, EmpresaInexistenteMostraOErroENaoSeleciona)
{
    empresa.DefinirEmpresaAtiva(99);
    EXPECT_FALSE(empresa.EmpresaSelecionada());
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 0);
    const auto m = tela.messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].operation, RecordingPresenter::Operation::StandardBox);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("error"));
    EXPECT_EQ(m[0].text, QStringLiteral("Erro: Empresa não encontrada!"));
    EXPECT_EQ(linhasLogSistema(),
              QStringList({QStringLiteral("SESSAO|EMPRESA|ERRO_DEFINIR_EMPRESA|Empresa não encontrada!|0")}));
    EXPECT_EQ(linhasMensagens().last(),
              QStringLiteral("[31/07/2025 10:20:30] [ERRO] Erro ao definir empresa ativa: Empresa não encontrada!"));
}

// After company 1 and terminal CX1 are active, two failed loads must both leave the whole earlier
// state in place: a missing company, then a failure while reading terminals.
TEST_F(SessaoEmpresaTest, FalhaDepoisDeUmaEmpresaBoaAMantemInteira)
{
    inserirEmpresa(1, QStringLiteral("Matriz"), QStringLiteral("12345678000195"));
    terminal(1, QStringLiteral("CX1"), QStringLiteral("10.0.0.1"), QStringLiteral("SIM"));
    inserirEmpresa(2, QStringLiteral("Filial"));
    terminal(2, QStringLiteral("F1"), QStringLiteral("10.1.0.1"), QStringLiteral("SIM"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CX1"));

    empresa.DefinirEmpresaAtiva(99);
    // A failure half-way (the company row read, its terminals not): nothing of company 2 arrives.
    executar(QStringLiteral("ALTER TABLE CONFIG_TERMINAIS ADD QUEBRA INTEGER COMPUTED BY (1 / 0)"));
    empresa.DefinirEmpresaAtiva(2);

    // One message for each failed load.
    EXPECT_EQ(tela.messages().size(), 2);
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 1);
    EXPECT_EQ(empresa.DadosEmpresa().RAZAO_SOCIAL, QStringLiteral("Matriz"));
    // The summary shows the CNPJ stored as 14 digits in formatted form.
    EXPECT_EQ(empresa.ObterResumoEmpresa(), QStringLiteral("Empresa: Matriz - CNPJ: 12.345.678/0001-95"));
    ASSERT_EQ(empresa.TerminaisDisponiveis().size(), 1);
    EXPECT_EQ(empresa.TerminaisDisponiveis().first().NOME, QStringLiteral("CX1"));
    EXPECT_EQ(empresa.ObterResumoTerminal(), QStringLiteral("Terminal: CX1 - IP: 10.0.0.1 - Tipo: NORMAL"));
}

// Terminals are filtered by company and ordered by name. Lookup by name ignores case, while lookup
// by IP must match exactly. A lookup that misses returns an empty record instead of throwing.
TEST_F(SessaoEmpresaTest, TerminaisDaEmpresa)
{
    inserirEmpresa(1, QStringLiteral("Matriz"));
    inserirEmpresa(2, QStringLiteral("Filial"));
    terminal(1, QStringLiteral("caixa-02"), QStringLiteral("10.0.0.2"), QStringLiteral("SIM"));
    terminal(1, QStringLiteral("balcao"), QStringLiteral("10.0.0.9"), QStringLiteral("NAO"));
    terminal(1, QStringLiteral("caixa-01"), QStringLiteral("10.0.0.1"), QStringLiteral("SIM"));
    terminal(2, QStringLiteral("filial-cx"), QStringLiteral("10.1.0.1"), QStringLiteral("SIM"));
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET FABIMPRESSORA = 'EPSON', MODELO = 'TM-T20', "
                            "PORTA = 'USB001', LARGURA_BOBINA = 58 WHERE NOME = 'caixa-01'"));
    empresa.DefinirEmpresaAtiva(1);

    QStringList nomes;
    for (const TDadosTerminal& t : empresa.TerminaisDisponiveis())
        nomes.append(t.NOME);
    // Ordered by name, not by insertion, and the other company's terminal is left out.
    EXPECT_EQ(nomes, QStringList({QStringLiteral("balcao"), QStringLiteral("caixa-01"), QStringLiteral("caixa-02")}));
    QStringList caixas;
    for (const TDadosTerminal& t : empresa.ObterTerminaisCaixa())
        caixas.append(t.NOME);
    EXPECT_EQ(caixas, QStringList({QStringLiteral("caixa-01"), QStringLiteral("caixa-02")}));

    const TDadosTerminal cx1 = empresa.ObterTerminalPorNome(QStringLiteral("CAIXA-01"));
    EXPECT_EQ(cx1.IP, QStringLiteral("10.0.0.1"));
    // The " [CAIXA]" suffix appears only for a terminal whose EH_CAIXA is 'SIM', as the balcao
    // terminal below shows.
    EXPECT_EQ(cx1.DescricaoCompleta(), QStringLiteral("caixa-01 (10.0.0.1) - NORMAL [CAIXA]"));
    EXPECT_EQ(cx1.ConfiguracaoImpressao(), QStringLiteral("Impressora: EPSON TM-T20 - Porta: USB001 - Bobina: 58mm"));
    EXPECT_EQ(empresa.ObterTerminalPorIP(QStringLiteral("10.0.0.9")).DescricaoCompleta(),
              QStringLiteral("balcao (10.0.0.9) - NORMAL"));
    EXPECT_FALSE(empresa.ObterTerminalPorNome(QStringLiteral("filial-cx")).EstaPreenchido());
    EXPECT_FALSE(empresa.ObterTerminalPorIP(QStringLiteral("10.9.9.9")).EstaPreenchido());

    // Selecting a terminal also ignores case, and the stored spelling is the one kept.
    empresa.DefinirTerminalAtivo(QStringLiteral("BALCAO"));
    EXPECT_TRUE(empresa.TerminalSelecionado());
    EXPECT_EQ(empresa.TerminalAtual().NOME, QStringLiteral("balcao"));
    EXPECT_TRUE(tela.messages().isEmpty());

    // An unknown name clears the earlier selection as well as showing the error.
    empresa.DefinirTerminalAtivo(QStringLiteral("filial-cx"));
    EXPECT_FALSE(empresa.TerminalSelecionado());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages()[0].text, QStringLiteral("Erro: Terminal \"filial-cx\" não encontrado!"));
    EXPECT_EQ(linhasLogSistema().last(),
              QStringLiteral("SESSAO|TERMINAL|ERRO_DEFINIR_TERMINAL|Terminal \"filial-cx\" não encontrado!|0"));

    executar(QStringLiteral("DELETE FROM CONFIG_TERMINAIS WHERE NOME = 'balcao'"));
    // Reads the terminals again from the database, so the deleted row drops out: 3 becomes 2.
    empresa.RecarregarTerminais();
    EXPECT_EQ(empresa.TerminaisDisponiveis().size(), 2);
}

TEST_F(SessaoEmpresaTest, LimparSessaoGuardaBalancaECartao)
{
    inserirEmpresa(1, QStringLiteral("Matriz"));
    terminal(1, QStringLiteral("CX1"), QStringLiteral("10.0.0.1"), QStringLiteral("SIM"));
    // With a single company, loading the list also selects it, which lets the terminal be chosen
    // next.
    empresa.CarregarEmpresasDisponiveis();
    empresa.DefinirTerminalAtivo(QStringLiteral("CX1"));
    empresa.ParametrosBalanca().setBalancaPorta(QStringLiteral("COM3"));
    empresa.CartaoPagamento().IDVenda = 12;
    ASSERT_TRUE(empresa.EmpresaSelecionada());
    ASSERT_TRUE(empresa.TerminalSelecionado());

    // Clears the selection and both lists, but the scale settings and the card data survive.
    empresa.LimparSessao();
    EXPECT_FALSE(empresa.EmpresaSelecionada());
    EXPECT_FALSE(empresa.TerminalSelecionado());
    EXPECT_TRUE(empresa.TerminaisDisponiveis().isEmpty());
    EXPECT_TRUE(empresa.EmpresasDisponiveis().isEmpty());
    EXPECT_EQ(empresa.ParametrosBalanca().BalancaPorta(), QStringLiteral("COM3"));
    EXPECT_EQ(empresa.CartaoPagamento().IDVenda, 12);
    EXPECT_EQ(empresa.ObterResumoEmpresa(), QStringLiteral("Nenhuma empresa selecionada"));
    EXPECT_EQ(empresa.ObterResumoTerminal(), QStringLiteral("Nenhum terminal selecionado"));
    EXPECT_TRUE(linhasArquivoSistema().last().endsWith(
        QStringLiteral("Modulo:SESSAO Form:EMPRESA Acao:SESSAO_EMPRESA_LIMPA - Sessão de empresa encerrada")));
    // With no company selected, reloading terminals must throw PlatformError. ADD_FAILURE records
    // a failure if the call returns normally.
    try {
        empresa.RecarregarTerminais();
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é possível recarregar terminais sem empresa selecionada"));
    }
}

TEST_F(SessaoEmpresaTest, EmpresasDisponiveis)
{
    inserirEmpresa(1, QStringLiteral("Zeta Ltda"), QStringLiteral("11.111.111/0001-11"));
    empresa.CarregarEmpresasDisponiveis();
    // A lone company becomes the active one.
    EXPECT_EQ(empresa.EmpresasDisponiveis(), QStringList({QStringLiteral("1|Zeta Ltda|Fantasia Zeta Ltda|11.111.111/0001-11")}));
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 1);

    empresa.LimparSessao();
    inserirEmpresa(2, QStringLiteral("Alfa ME"));
    empresa.CarregarEmpresasDisponiveis();
    // Ordered by name, so Alfa comes before Zeta. An empty CNPJ leaves a trailing pipe.
    EXPECT_EQ(empresa.EmpresasDisponiveis(),
              QStringList({QStringLiteral("2|Alfa ME|Fantasia Alfa ME|"),
                           QStringLiteral("1|Zeta Ltda|Fantasia Zeta Ltda|11.111.111/0001-11")}));
    // With two companies, none is selected automatically.
    EXPECT_FALSE(empresa.EmpresaSelecionada());
    EXPECT_TRUE(linhasArquivoSistema().last().endsWith(QStringLiteral("Acao:EMPRESAS_CARREGADAS - Total: 2 empresas disponíveis")));
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST(TDadosEmpresa, CnpjEEndereco)
{
    struct Caso
    {
        const char* cnpj;
        const char* esperado;
    };
    // Characters other than digits are dropped, and exactly 14 digits are formatted. The 13-digit
    // case and the empty case are returned unchanged.
    for (const Caso c : {Caso{"12.345.678/0001-95", "12.345.678/0001-95"}, Caso{"12345678000195", "12.345.678/0001-95"},
                         Caso{" 12 345 678 0001 95", "12.345.678/0001-95"}, Caso{"1234567800019", "1234567800019"},
                         Caso{"", ""}}) {
        TDadosEmpresa d;
        d.CNPJ = QString::fromLatin1(c.cnpj);
        EXPECT_EQ(d.CNPJFormatado(), QString::fromLatin1(c.esperado)) << c.cnpj;
    }

    TDadosEmpresa d;
    d.END_ENDERECO = QStringLiteral("Rua das Flores");
    d.END_CIDADE = QStringLiteral("Curitiba");
    // With only street and city set, the parts between them are left out.
    EXPECT_EQ(d.EnderecoCompleto(), QStringLiteral("Rua das Flores - Curitiba"));
    d.END_NUMERO = QStringLiteral("12");
    d.END_COMPLEMENTO = QStringLiteral("sala 3");
    d.END_BAIRRO = QStringLiteral("Centro");
    d.END_UF = QStringLiteral("PR");
    d.END_CEP = QStringLiteral("80000-000");
    EXPECT_EQ(d.EnderecoCompleto(), QStringLiteral("Rua das Flores, 12 - sala 3 - Centro - Curitiba/PR - CEP: 80000-000"));

    // EmailConfigurado is true once host, port and user are all set.
    EXPECT_FALSE(d.EmailConfigurado());
    d.EMAIL_SMTPHOST = QStringLiteral("smtp.loja");
    d.EMAIL_SMTPPORTA = 587;
    d.EMAIL_USUARIO = QStringLiteral("loja");
    EXPECT_TRUE(d.EmailConfigurado());
    EXPECT_FALSE(d.PixConfigurado());
    d.PIX_CHAVE = QStringLiteral("chave");
    d.PIX_IDBANCO = 1;
    EXPECT_TRUE(d.PixConfigurado());
    // Limpar restores defaults rather than empty values, and the record then counts as not filled.
    d.Limpar();
    EXPECT_EQ(d.END_NOMEPAIS, QStringLiteral("BRASIL"));
    EXPECT_EQ(d.NFE_VERSAONFE, 400);
    EXPECT_FALSE(d.EstaPreenchido());
}

// Limpar sets defaults such as PORTA "USB" and CFOP 5102. A scale counts as used only once
// BALANCA_MARCA is set, because a port alone is not enough.
TEST(TDadosTerminal, RegistroLimpo)
{
    TDadosTerminal t;
    t.Limpar();
    EXPECT_FALSE(t.UsaBalanca());
    EXPECT_FALSE(t.EhCaixa());
    EXPECT_FALSE(t.EstaPreenchido());
    EXPECT_EQ(t.PORTA, QStringLiteral("USB"));
    EXPECT_EQ(t.NFCE_CFOP, 5102);
    t.BALANCA_PORTA = QStringLiteral("COM1");
    EXPECT_FALSE(t.UsaBalanca());
    t.BALANCA_MARCA = QStringLiteral("TOLEDO");
    EXPECT_TRUE(t.UsaBalanca());
}

// LimparCampos zeroes numbers and money, nulls the date and empties text. It sets all three card
// brands to bcOutros and all three payment forms to fpOutro, whatever they held before.
TEST(TCartaoPagamento, LimparCampos)
{
    TCartaoPagamento c;
    c.IDVenda = 3;
    c.ValorTransacao = Currency(10);
    c.BandeiraCartao = TnfBandeiraCartao::bcVisa;
    c.DebitoFormaPagamento = TnfFormaPagamento::fpCartaoDebito;
    c.CreditoBandeiraCartao = TnfBandeiraCartao::bcElo;
    c.CreditoAutorizacao = QStringLiteral("123");
    c.Data = TDateTime(45000.0);
    c.LimparCampos();
    EXPECT_EQ(c.IDVenda, 0);
    EXPECT_EQ(c.ValorTransacao, Currency());
    EXPECT_TRUE(c.Data.isNull());
    EXPECT_TRUE(c.CreditoAutorizacao.isEmpty());
    for (const TnfBandeiraCartao b : {c.BandeiraCartao, c.DebitoBandeiraCartao, c.CreditoBandeiraCartao})
        EXPECT_EQ(b, TnfBandeiraCartao::bcOutros);
    for (const TnfFormaPagamento f : {c.FormaPagamento, c.DebitoFormaPagamento, c.CreditoFormaPagamento})
        EXPECT_EQ(f, TnfFormaPagamento::fpOutro);
}

} // namespace
