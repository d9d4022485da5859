// The company and terminal settings: the window offscreen on a test database with two companies
// and three terminals, the look-up server for the postal code and the test PKI's certificates.

#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "admin/FormulariosAdmin.h"
#include "admin/configuracao/TFrmConfigEmpresa.h"
#include "admin/configuracao/TListasImpressora.h"
#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/consultas/TCEPService.h"
#include "catalogue/consultas/TCNPJService.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TUtilitarios.h"
#include "core/GanchoCertificadosNFe.h"
#include "platform/crypto/TSegredos.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/QueryModel.h"
#include "platform/paths/DataRoot.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/catalogue/consultas/ConsultasTeste.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestPki.h"

namespace {

// The request path of the postal-code look-up for 01310100; each answer is queued on the fake
// server under this path.
const QByteArray VIACEP = "/ws/01310100/json/";

class ConfigEmpresa : public CadastroTesteBase
{
protected:
    // The fake server is built on the test PKI and ApontarConsultas points the look-up services at
    // it. The destructor releases both services' instances.
    ConfigEmpresa() : servidor(TestPki::instance()) { ApontarConsultas(servidor); }
    ~ConfigEmpresa() override
    {
        TCEPService::ReleaseInstance();
        TCNPJService::ReleaseInstance();
    }

    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        // New companies are numbered from 50, clear of 1 and 2; the copy tests find the copy with
        // MAX(EMPRESA).
        executar(QStringLiteral("ALTER TABLE CONFIG_EMPRESAS ALTER EMPRESA RESTART WITH 50"));
        // Company 2, FILIAL, gives the terminal and copy tests a second company.
        inserirEmpresa(2, QStringLiteral("FILIAL"));
        // Company 1 gets a value in nearly every column, so each control has something to show and
        // each copied column can be compared with its source.
        executar(QStringLiteral(
            "UPDATE CONFIG_EMPRESAS SET CNPJ = '11.222.333/0001-81', INSC_ESTADUAL = '110042490114', "
            "INSC_MUNICIPAL = '5566', ATIVIDADE_CNAE = '4711302', TELEFONE = '1133334444', SITE = 'loja.com.br', "
            "EMAIL = 'loja@loja.com.br', END_CEP = '01310-100', END_ENDERECO = 'AV PAULISTA', END_NUMERO = '1000', "
            "END_COMPLEMENTO = 'SALA 1', END_BAIRRO = 'BELA VISTA', END_IDCIDADE = 3550308, END_IDUF = 35, "
            "END_UF = 'SP', END_CIDADE = 'São Paulo', REGIME_TRIB = 3, TIPO = 'JURIDICA', NFE_TSL_TIPO = 'LT_TLSV1_2', "
            "NFE_SSL_TIPO = 'OPENSSL', NFE_CERTIFICADO_LOCAL = '/certs/loja.pfx', NFE_CERTIFICADO_NUMSERIE = 'AB12', "
            "NFE_CONTAB_CNPJ = '99888777000166', EMAIL_POP3HOST = 'pop.loja', EMAIL_POP3PORTA = 110, "
            "EMAIL_USUARIO = 'nfe@loja', EMAIL_SMTPHOST = 'smtp.loja', EMAIL_SMTPPORTA = 587, EMAIL_NOME = 'LOJA', "
            "EMAIL_SSLTSL = 'SIM', EMAIL_NFE_ENVIA = 'NAO', EMAIL_ENVIA_XML = 'SIM', "
            "EMAIL_ENVIA_XML_EMAIL = 'contador@x.com', NFE_TIPODANFE = '2', NFE_AMBIENTE = '1', NFE_FRETEPADRAO = 9, "
            "NFE_FORMAEMISSAO = '1', NFE_CFOP_DENTRO_ET = 5102, NFE_CFOP_FORA_ET = 6102, NFE_MODELO = 55, "
            "NFE_SERIE = 1, NFE_SEQUENCIA = 120, NFE_LOTE = 7, NFCE_SEQUENCIA = 300, NFCE_IDCSC = '000001', "
            "NFE_ULTNSU = '000000000000345', NFCE_LOTE = 9, CLIENTID_BB = 'cliente-bb', USAAPIPIX_BB = 'SIM', "
            "NFCE_SERIE = '2', CONF_ESTOQUENEGATIVO = 'NAO', FIN_PAG_COMISSAO = 'RECEBIMENTO', "
            "API_PIX_TIPO_CHAVE_PIX = 2, PIX_CHAVE = 'pix@loja.com.br', GERA_REFORMA_TRIBUTARIA = 'SIM', "
            "PLA_CONTAS_VENDASPADRAO = 205, PLA_CONTAS_TARIFA_CARTAO = 336 WHERE EMPRESA = 1"));
        // Secrets are stored enciphered through TSegredos::GravarSegredo; the tests check that no
        // widget ever shows their plain text.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = :S, EMAIL_SENHA = :M, "
                                "NFCE_CSC = :C WHERE EMPRESA = 1"),
                 {{"S", TSegredos::GravarSegredo(QStringLiteral("senha-antiga"))},
                  {"M", TSegredos::GravarSegredo(QStringLiteral("mail-secreto"))},
                  {"C", TSegredos::GravarSegredo(QStringLiteral("CSC-SECRETO"))}});
        // UPDATE OR INSERT … MATCHING makes the setup work whether or not the CFOP rows already
        // exist.
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (5102, 'VENDA DENTRO', 'S') MATCHING (CODIGO)"));
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (6102, 'VENDA FORA', 'S') MATCHING (CODIGO)"));
        // CAIXA01 exists for both companies, so a terminal must be picked by name and company. The
        // stored port has spaces around it, and the port list later shows it trimmed.
        const char* terminais[][3] = {{"CAIXA02", "1", "PDV"}, {"CAIXA01", "1", "TELA"}, {"CAIXA01", "2", "TELA"}};
        for (const auto& t : terminais)
            executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA, NFCE_DANFE, NFCE_QRCODE, PDVTIPOFISCAL, "
                                    "ABRIRGAVETA, MODELOESCPOS, PORTAESCPOS, NFCE_CFOP) "
                                    "VALUES (:N, :E, :D, 2, 'NAOFISCAL', 'SIM', 'ppEscPosEpson', ' /dev/usb/lp1 ', 5102)"),
                     {{"N", QString::fromLatin1(t[0])}, {"E", QString::fromLatin1(t[1]).toInt()},
                      {"D", QString::fromLatin1(t[2])}});
        dm.DefinirProvedorNomeComputador([] { return QStringLiteral("CAIXA01"); });
        dm.DefinirProvedorEnderecoIP([] { return QStringLiteral("10.0.0.9"); });
        entrarComoAdministrador();
        empresa.DefinirEmpresaAtiva(1);
        // The certificate hook records the company name the session holds at the moment it runs,
        // so a test sees both whether it ran and after which reload.
        DefinirAplicarCertificados([this] {
            ordem.append(QStringLiteral("SetCertificados:") + SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL);
        });
        // Fixed port providers, one serial device and one printer name, make the port list
        // predictable.
        TFrmConfigEmpresa::DefinirProvedoresPortas(
            {[] { return QStringList{QStringLiteral("/dev/ttyACM0")}; },
             [] { return QStringList{QStringLiteral("EPSON TM-T20")}; }});
        // Messages raised during setup are dropped, so each test sees only its own.
        tela.clear();
    }
    void TearDown() override
    {
        // Every hook set in SetUp is cleared so that no test leaves one behind.
        delete janela.data();
        DefinirAplicarCertificados({});
        TFrmConfigEmpresa::DefinirSeletorCertificado({});
        dm.DefinirProvedorNomeComputador({});
        dm.DefinirProvedorEnderecoIP({});
    }

    // Keeps the window in janela for TearDown and runs pending events so the window has loaded its
    // rows before the test reads them.
    TFrmConfigEmpresa* abrir()
    {
        auto* j = static_cast<TFrmConfigEmpresa*>(CriarFrmConfigEmpresa(nullptr));
        janela = j;
        j->show();
        QApplication::setActiveWindow(j);
        QCoreApplication::processEvents();
        return j;
    }
    template <class T>
    T* achar(const QString& nome)
    {
        // Controls carry their column's name as object name. A missing one is a failure naming it,
        // and null is returned so the caller can skip it.
        T* w = janela->findChild<T*>(nome);
        EXPECT_NE(w, nullptr) << nome.toStdString();
        return w;
    }
    QString coluna(const char* nome, int empresaId = 1)
    {
        // The column name is joined into the SQL, so callers pass only names written in the tests.
        return valor(QStringLiteral("SELECT ") + QLatin1String(nome) +
                         QStringLiteral(" FROM CONFIG_EMPRESAS WHERE EMPRESA = :E"),
                     {{"E", empresaId}});
    }
    QString terminal(const char* nome, int empresaId, const char* coluna)
    {
        // Looked up by name and company, since CAIXA01 exists twice.
        return valor(QStringLiteral("SELECT ") + QLatin1String(coluna) +
                         QStringLiteral(" FROM CONFIG_TERMINAIS WHERE NOME = :N AND EMPRESA = :E"),
                     {{"N", QString::fromLatin1(nome)}, {"E", empresaId}});
    }
    // Every row of both tables as text, to see that nothing changed.
    QString tudo()
    {
        QStringList r;
        // DT_ULTIMA_ATUALIZACAO is skipped, so two snapshots differ only when some other value
        // changed.
        for (const char* sql : {"SELECT * FROM CONFIG_EMPRESAS ORDER BY EMPRESA", "SELECT * FROM CONFIG_TERMINAIS ORDER BY EMPRESA, NOME"}) {
            Query q(dm.DBConexao, QString::fromLatin1(sql));
            q.open();
            while (!q.eof()) {
                for (int i = 0; i < q.fieldCount(); ++i)
                    if (q.fieldName(i) != QLatin1String("DT_ULTIMA_ATUALIZACAO"))
                        r.append(q.field(i).asString());
                q.next();
            }
        }
        // Joining every field with '|' lets two snapshots be compared in a single EXPECT_EQ.
        return r.join(u'|');
    }
    QStringList textos() const
    {
        QStringList r;
        for (const RecordingPresenter::Call& c : tela.messages()) {
            // The text after the first ", \r\n", which is four characters long, or the whole text
            // when there is none: "Title, \r\nBody" compares as "Body".
            const int i = c.text.indexOf(QStringLiteral(", \r\n"));
            r.append(i < 0 ? c.text : c.text.mid(i + 4));
        }
        return r;
    }
    // Selects a terminal of the grid's list by name and company.
    void selecionarTerminal(const char* nome, int empresaId)
    {
        // Moving QryTerminal's current row is what selects a terminal. The loop stops on the first
        // row with that name and company; with no match it fails and the last row stays current.
        EditBuffer& lista = janela->Logica().QryTerminal();
        for (int i = 0; i < lista.rowCount(); ++i) {
            lista.setCurrentRow(i);
            if (lista.field(QStringLiteral("NOME")).asString() == QLatin1String(nome) &&
                lista.field(QStringLiteral("EMPRESA")).asInteger() == empresaId)
                return;
        }
        ADD_FAILURE() << nome;
    }
    void digitarEm(QLineEdit* AEdit, const QString& ATexto)
    {
        // Focus, select all, then type, so the text replaces the box's content through real key
        // events.
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClicks(AEdit, ATexto);
    }

    // Built before the constructor body runs, which needs it to point the services at.
    FakeSefazServer servidor;
    // Filled by the certificate hook; empty means the hook never ran.
    QStringList ordem;
    // A QPointer, so TearDown's delete does nothing once a test has already deleted the window.
    QPointer<TFrmConfigEmpresa> janela;
};

TEST_F(ConfigEmpresa, EveryControlShowsItsColumn)
{
    abrir();
    struct Texto
    {
        const char* nome;
        const char* texto;
    };
    // Text controls against the values SetUp wrote. RAZAO_SOCIAL is not set here, so "MATRIZ" is
    // company 1's name from the base fixture.
    const Texto textosEsperados[] = {
        {"EMPRESA", "1"},           {"RAZAO_SOCIAL", "MATRIZ"},        {"CNPJ", "11.222.333/0001-81"},
        {"INSC_ESTADUAL", "110042490114"}, {"INSC_MUNICIPAL", "5566"}, {"ATIVIDADE_CNAE", "4711302"},
        {"TELEFONE", "1133334444"}, {"SITE", "loja.com.br"},           {"EMAIL", "loja@loja.com.br"},
        {"END_CEP", "01310-100"},   {"END_ENDERECO", "AV PAULISTA"},   {"END_NUMERO", "1000"},
        {"END_COMPLEMENTO", "SALA 1"}, {"END_BAIRRO", "BELA VISTA"},   {"END_UF", "SP"},
        {"NFE_CERTIFICADO_LOCAL", "/certs/loja.pfx"}, {"NFE_CERTIFICADO_NUMSERIE", "AB12"},
        {"NFE_CONTAB_CNPJ", "99888777000166"}, {"EMAIL_POP3HOST", "pop.loja"}, {"EMAIL_POP3PORTA", "110"},
        {"EMAIL_USUARIO", "nfe@loja"}, {"EMAIL_SMTPHOST", "smtp.loja"}, {"EMAIL_SMTPPORTA", "587"},
        {"EMAIL_NOME", "LOJA"},     {"EMAIL_ENVIA_XML_EMAIL", "contador@x.com"}, {"NFE_MODELO", "55"},
        {"NFE_SERIE", "1"},         {"NFE_SEQUENCIA", "120"},          {"NFE_LOTE", "7"},
        {"NFCE_SEQUENCIA", "300"},  {"NFCE_IDCSC", "000001"},          {"NFCE_SERIE", "2"},
        {"PIX_CHAVE", "pix@loja.com.br"},
    };
    for (const Texto& t : textosEsperados) {
        if (auto* w = achar<TCampoTexto>(QLatin1String(t.nome))) {
            EXPECT_EQ(w->text(), QString::fromUtf8(t.texto)) << t.nome;
        }
    }
    struct Opcao
    {
        const char* nome;
        int item;
    };
    // Expected ItemIndex per options control, e.g. REGIME_TRIB 3 shows as item 2, NFE_FRETEPADRAO
    // 9 as item 5 and NFE_TSL_TIPO 'LT_TLSV1_2' as item 1.
    const Opcao opcoes[] = {
        {"REGIME_TRIB", 2},      {"TIPO", 0},          {"NFE_TSL_TIPO", 1},     {"NFE_SSL_TIPO", 0},
        {"NFE_TIPODANFE", 1},    {"NFE_AMBIENTE", 1},  {"NFE_FRETEPADRAO", 5},  {"NFE_FORMAEMISSAO", 0},
        {"FIN_PAG_COMISSAO", 1}, {"API_PIX_TIPO_CHAVE_PIX", 2}, {"GERA_REFORMA_TRIBUTARIA", 0},
        // The selected terminal (CAIXA01 of company 1, first by name).
        {"NFCE_QRCODE", 1},      {"PDVTIPOFISCAL", 1}, {"NFCE_DANFE", 0},       {"ABRIRGAVETA", 0},
    };
    for (const Opcao& o : opcoes) {
        if (auto* w = achar<TCampoOpcoes>(QLatin1String(o.nome))) {
            EXPECT_EQ(w->ItemIndex(), o.item) << o.nome;
        }
    }
    // Columns stored 'SIM' show checked and 'NAO' unchecked.
    const std::pair<const char*, bool> marcadores[] = {
        {"EMAIL_SSLTSL", true}, {"EMAIL_NFE_ENVIA", false}, {"EMAIL_ENVIA_XML", true}, {"CONF_ESTOQUENEGATIVO", false}};
    for (const auto& [nome, marcado] : marcadores) {
        if (auto* w = achar<TCampoMarcador>(QLatin1String(nome))) {
            EXPECT_EQ(w->isChecked(), marcado) << nome;
        }
    }
    const std::pair<const char*, const char*> codigos[] = {
        {"NFE_CFOP_DENTRO_ET", "VENDA DENTRO"}, {"NFE_CFOP_FORA_ET", "VENDA FORA"}, {"NFCE_CFOP", "VENDA DENTRO"},
        {"IDBEditDialog1", "SÃO PAULO"}};
    // Pesquisar looks each code up so Nome holds its description. The comparison is in upper case,
    // which also covers the city stored as "São Paulo".
    for (const auto& [nome, descricao] : codigos)
        if (auto* w = achar<TEditCodigoPesquisa>(QLatin1String(nome))) {
            w->Pesquisar();
            EXPECT_EQ(w->Nome().toUpper(), QString::fromUtf8(descricao)) << nome;
        }
    // The default sales account shows only its code, 205.
    EXPECT_EQ(achar<TEditCodigoPesquisa>(QStringLiteral("PLA_CONTAS_VENDASPADRAO"))->Codigo(), QStringLiteral("205"));
    // The card company's fee entry, beside the other default entries, named as the chart names it.
    auto* tarifa = achar<TEditCodigoPesquisa>(QStringLiteral("PLA_CONTAS_TARIFA_CARTAO"));
    ASSERT_NE(tarifa, nullptr);
    EXPECT_EQ(tarifa->Codigo(), QStringLiteral("336"));
    tarifa->Pesquisar();
    EXPECT_EQ(tarifa->Nome(), QStringLiteral("TARIFAS DE CARTÃO"));
    // Every terminal of every company, by name, with its company beside.
    EditBuffer& lista = janela->Logica().QryTerminal();
    // All three terminals of both companies are listed, and the current one is CAIXA01, the name
    // the fixed computer-name provider gives.
    ASSERT_EQ(lista.rowCount(), 3);
    EXPECT_EQ(janela->Logica().TerminalAtual()->field(QStringLiteral("NOME")).asString(), QStringLiteral("CAIXA01"));
    // No widget holds a secret; the boxes say one is stored.
    for (QLineEdit* e : janela->findChildren<QLineEdit*>())
        for (const char* segredo : {"senha-antiga", "mail-secreto", "CSC-SECRETO"})
            EXPECT_FALSE(e->text().contains(QLatin1String(segredo))) << e->objectName().toStdString();
    // Stored secrets show only as this placeholder.
    EXPECT_EQ(janela->EditSenhaA1->placeholderText(), QStringLiteral("(gravada - digite para trocar)"));
    EXPECT_EQ(janela->EditTokenCSC->placeholderText(), QStringLiteral("(gravada - digite para trocar)"));
}

TEST_F(ConfigEmpresa, AnInvalidRegistrationWritesNothingAndAValidSaveReloadsTheSessionThenTheCertificates)
{
    abrir();
    // Snapshot taken before any save, to prove that the refused save wrote nothing.
    const QString antes = tudo();
    digitarEm(achar<TCampoTexto>(QStringLiteral("RAZAO_SOCIAL")), QStringLiteral("LOJA NOVA"));
    // "123" is refused as a state registration, which refuses the whole save with one message.
    digitarEm(janela->edtIE, QStringLiteral("123"));
    janela->btnGravar->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Isncrição Estadua Invalida!")});
    EXPECT_EQ(tudo(), antes);
    EXPECT_TRUE(janela->isVisible());
    // An empty ordem shows the certificate hook did not run on a refused save.
    EXPECT_TRUE(ordem.isEmpty());

    tela.clear();
    // The dotted form is accepted and stored as digits only, 110042490114.
    digitarEm(janela->edtIE, QStringLiteral("110.042.490.114"));
    janela->btnGravar->click();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(coluna("RAZAO_SOCIAL"), QStringLiteral("LOJA NOVA"));
    EXPECT_EQ(coluna("INSC_ESTADUAL"), QStringLiteral("110042490114"));
    // The session is reloaded after the save: it holds the new name and CAIXA01, and the
    // terminal's IP is the fixed provider's.
    EXPECT_EQ(SessaoEmpresa->DadosEmpresa().RAZAO_SOCIAL, QStringLiteral("LOJA NOVA"));
    EXPECT_EQ(SessaoEmpresa->TerminalAtual().NOME, QStringLiteral("CAIXA01"));
    EXPECT_EQ(terminal("CAIXA01", 1, "IP"), QStringLiteral("10.0.0.9"));
    // The data module is set up last, from the reloaded session.
    EXPECT_EQ(ordem, QStringList{QStringLiteral("SetCertificados:LOJA NOVA")});
    // A good save closes the window as accepted.
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->result(), QDialog::Accepted);
}

// The Simples Nacional credit rate the NF-e's CSOSN 101 and 201 items declare: empty until typed
// in the NF-e tab, stored as typed in pt-BR and read by the company session at once; emptied, it
// is NULL again (such items are then refused).
TEST_F(ConfigEmpresa, RecusadoAntesDoNumeroAliquotaDoCreditoDoSimplesGravadaELidaPelaSessao)
{
    abrir();
    auto* campo = achar<TCampoNumero>(QStringLiteral("ALIQ_CREDITO_SN"));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text(), QString());
    // Typed with a decimal comma, as in pt-BR; the session then holds a Currency equal to 2.56.
    digitarEm(campo, QStringLiteral("2,56"));
    janela->btnGravar->click();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(SessaoEmpresa->DadosEmpresa().ALIQ_CREDITO_SN, Currency::fromXml(QStringLiteral("2.56")).value_or(Currency()));
    // The window is deleted and reopened, so the stored value is read back and shows again with a
    // comma.
    delete janela.data();

    abrir();
    campo = achar<TCampoNumero>(QStringLiteral("ALIQ_CREDITO_SN"));
    EXPECT_EQ(campo->text(), QStringLiteral("2,56"));
    campo->setFocus();
    campo->selectAll();
    // Delete on the selected text empties the box. The save then stores NULL, and the session
    // reads an empty Currency.
    QTest::keyClick(campo, Qt::Key_Delete);
    janela->btnGravar->click();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(SessaoEmpresa->DadosEmpresa().ALIQ_CREDITO_SN, Currency());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS WHERE EMPRESA = 1 AND ALIQ_CREDITO_SN IS NULL")),
              QStringLiteral("1"));
}

// The credit rate is a per cent of the item's value: above 100 or negative it is refused on
// "&Gravar e Sair" naming the field, with its page shown and nothing written; 0 and 100 are kept.
TEST_F(ConfigEmpresa, RecusadoAntesDoNumeroAliquotaDoCreditoDoSimplesEntre0E100)
{
    struct CasoCreditoSimples
    {
        const char* digitado;
        bool aceita;
        const char* gravado; // the column afterwards
    };
    // Out-of-range entries leave the column empty, since it is set NULL before each case; the two
    // ends, 100 and 0, are stored.
    const CasoCreditoSimples casos[] = {
        {"100,01", false, ""}, {"250", false, ""}, {"-0,5", false, ""}, {"100", true, "100"}, {"0", true, "0"},
    };
    for (const CasoCreditoSimples& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Each case starts from NULL, so a refused case reads back as an empty string.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET ALIQ_CREDITO_SN = NULL WHERE EMPRESA = 1"));
        abrir();
        auto* campo = achar<TCampoNumero>(QStringLiteral("ALIQ_CREDITO_SN"));
        ASSERT_NE(campo, nullptr);
        digitarEm(campo, QString::fromLatin1(c.digitado));
        tela.clear();
        janela->btnGravar->click();
        EXPECT_EQ(coluna("ALIQ_CREDITO_SN"), QString::fromLatin1(c.gravado));
        if (c.aceita) {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
        } else {
            ASSERT_EQ(textos().size(), 1);
            EXPECT_TRUE(textos()[0].startsWith(QStringLiteral(
                "O campo \"Alíquota do crédito de ICMS (Simples Nacional, CSOSN 101 e 201) %\" deve ficar entre 0 e 100")))
                << textos()[0].toStdString();
            EXPECT_TRUE(janela->isVisible());
            // A refusal puts the focus on the field it names.
            EXPECT_EQ(QApplication::focusWidget(), campo);
        }
        delete janela.data();
    }
}

TEST_F(ConfigEmpresa, TypedSecretsAreStoredEncipheredAndEmptyBoxesKeepTheStoredOnes)
{
    // EMAIL_SENHA's stored cipher text before the window opens; with its box left empty, the save
    // must keep it unchanged.
    const QString emailAntes = coluna("EMAIL_SENHA");
    abrir();
    digitarEm(janela->EditSenhaA1, QStringLiteral("nova-senha"));
    digitarEm(janela->EditTokenCSC, QStringLiteral("CSC-NOVO"));
    janela->btnGravar->click();
    for (const auto& [col, claro] : {std::pair{"NFE_CERTIFICADO_SENHA", "nova-senha"}, std::pair{"NFCE_CSC", "CSC-NOVO"}}) {
        const QString gravado = coluna(col);
        // The stored form carries the "cifra:gcm:" prefix, and LerSegredo with the column's name
        // gives back the typed text.
        EXPECT_TRUE(gravado.startsWith(QStringLiteral("cifra:gcm:"))) << col;
        EXPECT_EQ(TSegredos::LerSegredo(QLatin1String(col), gravado), QLatin1String(claro));
    }
    EXPECT_EQ(coluna("EMAIL_SENHA"), emailAntes);
    delete janela.data();
    abrir();
    // After reopening, no box shows any secret in plain text, old or new.
    for (QLineEdit* e : janela->findChildren<QLineEdit*>())
        for (const char* segredo : {"nova-senha", "mail-secreto", "CSC-NOVO"})
            EXPECT_FALSE(e->text().contains(QLatin1String(segredo))) << e->objectName().toStdString();
    EXPECT_EQ(janela->EditSenhaEmail->placeholderText(), QStringLiteral("(gravada - digite para trocar)"));
}

TEST_F(ConfigEmpresa, ACounterAdvancedByAnotherAttachmentSurvivesASaveOfAnotherField)
{
    abrir();
    digitarEm(achar<TCampoTexto>(QStringLiteral("NOME_FANTASIA")), QStringLiteral("FANTASIA NOVA"));
    // A second connection changes both counters after the window has loaded 300 and 120. Saving
    // NOME_FANTASIA must not write those loaded values back over 301 and 121.
    Connection outra;
    outra.open(banco.banco().params());
    {
        Query q(outra, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 301, NFE_SEQUENCIA = 121 WHERE EMPRESA = 1"));
        q.execute();
    }
    janela->btnGravar->click();
    EXPECT_EQ(coluna("NOME_FANTASIA"), QStringLiteral("FANTASIA NOVA"));
    EXPECT_EQ(coluna("NFCE_SEQUENCIA"), QStringLiteral("301"));
    EXPECT_EQ(coluna("NFE_SEQUENCIA"), QStringLiteral("121"));
}

TEST_F(ConfigEmpresa, TerminalEditsStayInMemoryUntilTheSaveWhichWritesAllOrNothing)
{
    const QString antes = tudo();
    abrir();
    // Selects a terminal, then clicks one radio button of its NFCE_DANFE: item 0 is TELA and item
    // 1 is PDV, as the calls below note.
    const auto escolher = [this](const char* nome, int empresaId, int item) {
        selecionarTerminal(nome, empresaId);
        achar<TCampoOpcoes>(QStringLiteral("NFCE_DANFE"))->findChildren<QRadioButton*>().at(item)->click();
    };
    escolher("CAIXA02", 1, 0);  // TELA
    escolher("CAIXA01", 2, 1);  // PDV
    // Back on CAIXA02 its edited choice is still shown. CAIXA01 of company 1, never touched, still
    // shows item 0.
    selecionarTerminal("CAIXA02", 1);
    EXPECT_EQ(achar<TCampoOpcoes>(QStringLiteral("NFCE_DANFE"))->ItemIndex(), 0);
    selecionarTerminal("CAIXA01", 1);
    EXPECT_EQ(achar<TCampoOpcoes>(QStringLiteral("NFCE_DANFE"))->ItemIndex(), 0);
    // Every edit so far lives only in memory: the tables are unchanged, and Cancel keeps them so.
    EXPECT_EQ(tudo(), antes);
    janela->btnCancelar->click();
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(janela->result(), QDialog::Rejected);
    delete janela.data();

    // A terminal write that fails leaves every row as it was and the window open with the
    // message; corrected, the same save writes everything.
    abrir();
    digitarEm(achar<TCampoTexto>(QStringLiteral("NOME_FANTASIA")), QStringLiteral("FANTASIA NOVA"));
    escolher("CAIXA02", 1, 0);
    escolher("CAIXA01", 2, 1);
    // An 80-character MODELOESCPOS makes this terminal's write fail, so the company change and
    // both terminal choices must all be left unwritten.
    janela->Logica().TerminalAtual()->setValue(QStringLiteral("MODELOESCPOS"), QString(80, u'X'));
    janela->btnGravar->click();
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(textos().size(), 1);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(ordem.isEmpty());
    // A valid model on top of the same in-memory edits. This save writes the company, both edited
    // terminals and the model, and leaves CAIXA01 of company 1 as TELA.
    janela->Logica().TerminalAtual()->setValue(QStringLiteral("MODELOESCPOS"), QStringLiteral("ppEscBematech"));
    janela->btnGravar->click();
    EXPECT_EQ(coluna("NOME_FANTASIA"), QStringLiteral("FANTASIA NOVA"));
    EXPECT_EQ(terminal("CAIXA02", 1, "NFCE_DANFE"), QStringLiteral("TELA"));
    EXPECT_EQ(terminal("CAIXA01", 2, "NFCE_DANFE"), QStringLiteral("PDV"));
    EXPECT_EQ(terminal("CAIXA01", 2, "MODELOESCPOS"), QStringLiteral("ppEscBematech"));
    EXPECT_EQ(terminal("CAIXA01", 1, "NFCE_DANFE"), QStringLiteral("TELA"));
}

// By keyboard alone: Tab leaves the terminal grid for the selected terminal's settings (a grid
// walking its own cells on Tab wrapped around them and kept the keyboard in it).
// A new terminal's stored default ('ESCPOS') and any value that is neither choice show as the
// receipt printer, where its DANFCe goes.
TEST_F(ConfigEmpresa, BalcaoDoNovatoANewTerminalsDefaultShowsAsTheReceiptPrinter)
{
    // 'ESCPOS' and 'OUTRO' are neither TELA nor PDV: both must show as item 1, while CAIXA01 of
    // company 1, still TELA, shows item 0.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'ESCPOS' WHERE NOME = 'CAIXA02'"));
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_DANFE = 'OUTRO' WHERE NOME = 'CAIXA01' AND EMPRESA = 2"));
    abrir();
    for (const auto& [nome, empresaId, item] : {std::tuple{"CAIXA02", 1, 1}, {"CAIXA01", 2, 1}, {"CAIXA01", 1, 0}}) {
        selecionarTerminal(nome, empresaId);
        EXPECT_EQ(achar<TCampoOpcoes>(QStringLiteral("NFCE_DANFE"))->ItemIndex(), item) << nome << " " << empresaId;
    }
}

TEST_F(ConfigEmpresa, TabLeavesTheTerminalGridForTheTerminalsSettings)
{
    abrir();
    QTableView* grade = janela->GridTerminais;
    // Every page on the way to the grid shown.
    for (QWidget* w = grade; w != nullptr; w = w->parentWidget()) {
        QWidget* pilha = w->parentWidget();
        if (auto* paginas = qobject_cast<QTabWidget*>(pilha ? pilha->parentWidget() : nullptr))
            paginas->setCurrentWidget(w);
    }
    ASSERT_TRUE(grade->isVisible());
    grade->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), grade);
    // At most one Tab per cell, plus one. A grid that steps through its own cells on Tab would
    // keep the focus for every press, and the assert below would fail.
    const int celulas = grade->model()->rowCount() * grade->model()->columnCount();
    for (int i = 0; i <= celulas && QApplication::focusWidget() == grade; ++i)
        QTest::keyClick(grade, Qt::Key_Tab);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, grade);
    // The focus must land inside PgTerminal, where the selected terminal's settings are.
    EXPECT_TRUE(janela->PgTerminal->isAncestorOf(foco)) << foco->metaObject()->className();
}

TEST_F(ConfigEmpresa, TheCopyIsANewCompanyWithTheOverridesAndEveryOtherColumnEqual)
{
    // The source left its card fee entry empty: the copy still starts with the default.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PLA_CONTAS_TARIFA_CARTAO = NULL WHERE EMPRESA = 1"));
    abrir();
    digitarEm(janela->EditTokenCSC, QStringLiteral("CSC-DIGITADO"));
    // A "no" to the confirmation copies nothing: there are still two companies.
    tela.answer(false);
    janela->btnCadastrar->click();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_EMPRESAS")), QStringLiteral("2"));
    tela.clear();
    tela.answer(true);
    janela->btnCadastrar->click();
    // Two messages: the confirmation, with its title, and the success note.
    ASSERT_EQ(textos().size(), 2);
    EXPECT_EQ(textos()[0], QStringLiteral("Tem certeza que deseja\rcadastrar outra empresa?"));
    EXPECT_EQ(tela.messages()[0].windowTitle, QStringLiteral("Confirmação"));
    EXPECT_EQ(textos()[1], QStringLiteral("Cadastro foi realizado com sucesso.\rFoi feita uma cópia da atual empresa "
                                          "selecionada.\r\n\r\nNa próxima tela, selecione a nova empresa para efetuar as "
                                          "alterações que desejar."));
    // The copy has the highest code, above 2 because new codes start at 50.
    const int nova = valor(QStringLiteral("SELECT MAX(EMPRESA) FROM CONFIG_EMPRESAS")).toInt();
    ASSERT_GT(nova, 2);
    // Columns the copy sets itself. daOutra lists those it must not take from company 1, and
    // PLA_CONTAS_ columns are checked one by one further down.
    const QStringList sobrescritas{
        QStringLiteral("EMPRESA"),        QStringLiteral("RAZAO_SOCIAL"),        QStringLiteral("NOME_FANTASIA"),
        QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("NFCE_QRCODE"),   QStringLiteral("NFCE_CSC"),
        QStringLiteral("END_IDPAIS"),     QStringLiteral("END_NOMEPAIS")};
    // What is the copied company's alone: the new one starts its own.
    const QStringList daOutra{QStringLiteral("NFE_ULTNSU"), QStringLiteral("NFE_SEQUENCIA"), QStringLiteral("NFE_LOTE"),
                              QStringLiteral("NFCE_SEQUENCIA"), QStringLiteral("NFCE_LOTE"), QStringLiteral("PIX_IDBANCO"),
                              QStringLiteral("PIX_CHAVE"), QStringLiteral("API_PIX_BANCO"), QStringLiteral("CHAVE_PIX_BB"),
                              QStringLiteral("USAAPIPIX_BB"), QStringLiteral("BASICTOKEN_BB"), QStringLiteral("APPKEY_BB"),
                              QStringLiteral("CLIENTID_BB"), QStringLiteral("CLIENTSECRET_BB"),
                              QStringLiteral("USAAPIPIX_MERCADOPAGO"), QStringLiteral("ACCESSTOKEN_MERCADOPAGO"),
                              QStringLiteral("EMAIL_USUARIO"), QStringLiteral("EMAIL_SENHA"),
                              QStringLiteral("NFE_CERTIFICADO_LOCAL"), QStringLiteral("NFE_CERTIFICADO_SENHA"),
                              QStringLiteral("NFE_CERTIFICADO_NUMSERIE"), QStringLiteral("NFCE_IDCSC"),
                              QStringLiteral("MFE_CHAVEACESSO")};
    Query q(dm.DBConexao, QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA IN (1, :N) ORDER BY EMPRESA"));
    q.param(QStringLiteral("N")).setInteger(nova);
    q.open();
    QList<QVariant> origem = q.row();
    q.next();
    QList<QVariant> copia = q.row();
    // Every column outside those three groups must be equal in the copy and in company 1.
    for (int i = 0; i < q.fieldCount(); ++i) {
        const QString nome = q.fieldName(i);
        if (!sobrescritas.contains(nome) && !daOutra.contains(nome) && !nome.startsWith(QStringLiteral("PLA_CONTAS_"))) {
            EXPECT_EQ(copia.at(i), origem.at(i)) << nome.toStdString();
        }
    }
    EXPECT_EQ(coluna("RAZAO_SOCIAL", nova), QStringLiteral("<Nova Empresa>"));
    EXPECT_EQ(coluna("NOME_FANTASIA", nova), QStringLiteral("<Nova Empresa>"));
    EXPECT_EQ(coluna("CONF_ESTOQUENEGATIVO", nova), QStringLiteral("SIM"));
    EXPECT_EQ(coluna("NFCE_QRCODE", nova), QStringLiteral("2"));
    EXPECT_EQ(coluna("END_IDPAIS", nova), QStringLiteral("1058"));
    // Default accounts: PLA_CONTAS_TARIFA_CARTAO gets 336 even though company 1's was set NULL at
    // the start.
    EXPECT_EQ(coluna("PLA_CONTAS_PGTOMULTA", nova), QStringLiteral("377"));
    EXPECT_EQ(coluna("PLA_CONTAS_DESC_CONCEDIDO", nova), QStringLiteral("331"));
    EXPECT_EQ(coluna("PLA_CONTAS_TARIFA_CARTAO", nova), QStringLiteral("336"));
    // Its NSU, counters, accounts, logins, certificate and CSC are its own: none of the source's.
    for (const QString& nome : daOutra) {
        // Expected reset value: "NAO" for USAAPIPIX_ flags, "0" for _SEQUENCIA and _LOTE counters,
        // empty for the rest. For example NFE_LOTE gives "0" and PIX_CHAVE gives empty.
        const QString esperado = nome.startsWith(QStringLiteral("USAAPIPIX_")) ? QStringLiteral("NAO")
                                 : nome.endsWith(QStringLiteral("_SEQUENCIA")) || nome.endsWith(QStringLiteral("_LOTE"))
                                     ? QStringLiteral("0")
                                     : QString();
        EXPECT_EQ(coluna(nome.toLatin1().constData(), nova), esperado) << nome.toStdString();
    }
    // The CSC typed into the box before copying does not reach the copy.
    EXPECT_EQ(coluna("NFCE_CSC", nova), QString());
    // Company 1's own NFC-e counter is untouched by the copy.
    EXPECT_NE(coluna("NFCE_SEQUENCIA"), QStringLiteral("0"));
    // The window and the session stay on the current company.
    EXPECT_EQ(coluna("RAZAO_SOCIAL"), QStringLiteral("MATRIZ"));
    // The window's buffer still edits company 1.
    EXPECT_EQ(janela->Logica().QryParametros().field(QStringLiteral("EMPRESA")).asInteger(), 1);
}

TEST_F(ConfigEmpresa, CityCodeAndPostalCodeFillTheAddress)
{
    abrir();
    // City and state are cleared in the database, then the window is reopened so it loads an
    // address without them.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_IDCIDADE = NULL, END_UF = NULL, END_IDUF = NULL WHERE EMPRESA = 1"));
    delete janela.data();
    abrir();
    EditBuffer& b = janela->Logica().QryParametros();
    // Typing a city code and leaving the box fills END_IDUF and END_UF from the city. An unknown
    // code, 9999999, empties both.
    QLineEdit* cidade = janela->IDBEditDialog1->CaixaCodigo();
    digitarEm(cidade, QStringLiteral("3550308"));
    achar<TCampoTexto>(QStringLiteral("END_NUMERO"))->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(b.field(QStringLiteral("END_IDUF")).asInteger(), 35);
    EXPECT_EQ(b.field(QStringLiteral("END_UF")).asString(), QStringLiteral("SP"));
    digitarEm(cidade, QStringLiteral("9999999"));
    achar<TCampoTexto>(QStringLiteral("END_NUMERO"))->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.field(QStringLiteral("END_UF")).isNull());
    EXPECT_TRUE(b.field(QStringLiteral("END_IDUF")).isNull());

    // The postal code: formatted on leaving, then looked up.
    digitarEm(janela->edtCEP, QStringLiteral("01310100"));
    achar<TCampoTexto>(QStringLiteral("END_NUMERO"))->setFocus();
    QCoreApplication::processEvents();
    // "01310100" is stored formatted as "01310-100" once the focus leaves the box.
    EXPECT_EQ(b.field(QStringLiteral("END_CEP")).asString(), QStringLiteral("01310-100"));
    // One queued answer per click: found; found but with a city the table lacks; not found.
    servidor.enqueue(VIACEP, RespostaJson(RespostaGravada("viacep-encontrado.json")));
    janela->SpeedButton2->click();
    EXPECT_EQ(b.field(QStringLiteral("END_ENDERECO")).asString(), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(b.field(QStringLiteral("END_IDCIDADE")).asInteger(), 3550308);
    EXPECT_EQ(b.field(QStringLiteral("END_UF")).asString(), QStringLiteral("SP"));
    EXPECT_TRUE(textos().isEmpty());
    QByteArray desconhecida = RespostaGravada("viacep-encontrado.json");
    // The recorded answer is edited so its city code is empty and its city name unknown. The
    // look-up then reports the missing city with an INFO message.
    desconhecida.replace("\"3550308\"", "\"\"").replace("São Paulo\",\n  \"uf", "Vila Sem Nome\",\n  \"uf");
    servidor.enqueue(VIACEP, RespostaJson(desconhecida));
    janela->SpeedButton2->click();
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos()[0].startsWith(QStringLiteral("Cidade não encontrada no cadastro: ")));
    EXPECT_EQ(tela.messages()[0].iconKind, QStringLiteral("INFO"));
    tela.clear();
    servidor.enqueue(VIACEP, RespostaJson(RespostaGravada("viacep-nao-encontrado.json")));
    janela->SpeedButton2->click();
    ASSERT_EQ(textos().size(), 1);
    // A postal code the service does not know gives one message that is not INFO.
    EXPECT_NE(tela.messages()[0].iconKind, QStringLiteral("INFO"));
}

TEST_F(ConfigEmpresa, PortsAndModelsComeInTheDecidedOrder)
{
    // The printer models in their fixed order, 14 of them.
    EXPECT_EQ(TListasImpressora::Modelos(),
              (QStringList{"ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox", "ppEscDiebold",
                           "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar", "ppEscZJiang", "ppEscGPrinter", "ppEscDatecs",
                           "ppEscSunmi", "ppExterno"}));
    // The fixed ports, which always come after the found ones.
    const QStringList fixas{"/tmp/ecf.txt", "/dev/usb/lp0", "/dev/lp0", "TCP:192.168.0.100:9100",
                            "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1"};
    abrir();
    janela->PgTerminal->setCurrentWidget(janela->TabSheet3);
    QStringList portas;
    for (int i = 0; i < janela->PORTAESCPOS->count(); ++i)
        portas.append(janela->PORTAESCPOS->itemText(i));
    // Order shown: the provider's serial device, the stored port trimmed, the provider's printer
    // as "RAW:" plus its name, then the fixed list.
    EXPECT_EQ(portas, QStringList({"/dev/ttyACM0", "/dev/usb/lp1", "RAW:EPSON TM-T20"}) + fixas);
    EXPECT_EQ(janela->MODELOESCPOS->count(), 14);
    // The selected terminal's stored model is the current entry.
    EXPECT_EQ(janela->MODELOESCPOS->currentText(), QStringLiteral("ppEscPosEpson"));
    // With a blank stored port and nothing found, only the fixed list remains; the blank is not
    // added.
    EXPECT_EQ(TListasImpressora::Portas(QStringLiteral("  "), {}), fixas);
}

// The receipt printer's port is shared by every terminal through this window: a port that names
// a file is saved only under /dev or in the data root's printer folder.
TEST_F(ConfigEmpresa, RegistroInteiroPortaDaImpressoraDoTerminal)
{
    const QString impressoras = DataRoot::folder(QStringLiteral("Impressoras"));
    QTemporaryDir casa;
    // A link inside the printer folder that points to a file in a temporary folder outside it.
    QFile::link(casa.filePath(QStringLiteral("notas.txt")), impressoras + QStringLiteral("/atalho.txt"));
    struct Caso
    {
        QString porta;
        bool aceita;
    };
    // Refused: a bare name, a path leaving the folder through "..", a link inside it pointing out,
    // and a file elsewhere. Kept: a /dev device and a plain file in the printer folder.
    const Caso casos[] = {
        {QStringLiteral("cupom.txt"), false},
        {impressoras + QStringLiteral("/../cupom.txt"), false},
        {impressoras + QStringLiteral("/atalho.txt"), false},
        {casa.filePath(QStringLiteral("cupom.txt")), false},
        {QStringLiteral("/dev/usb/lp0"), true},
        {impressoras + QStringLiteral("/cupom.txt"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta.toStdString());
        const QString antes = tudo();
        abrir();
        selecionarTerminal("CAIXA01", 1);
        // The port is put straight into the current terminal's buffer rather than chosen from the
        // list.
        janela->Logica().TerminalAtual()->setValue(QStringLiteral("PORTAESCPOS"), c.porta);
        tela.clear();
        janela->btnGravar->click();
        if (c.aceita) {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
            EXPECT_EQ(terminal("CAIXA01", 1, "PORTAESCPOS"), c.porta);
        } else {
            ASSERT_EQ(textos().size(), 1);
            // The refusal starts with the terminal's name and quotes the port exactly as given.
            EXPECT_TRUE(textos()[0].startsWith(QStringLiteral("Terminal CAIXA01: A porta \"") + c.porta +
                                               QStringLiteral("\" não é um dispositivo")))
                << textos()[0].toStdString();
            EXPECT_EQ(tudo(), antes);
            EXPECT_TRUE(janela->isVisible());
        }
        delete janela.data();
    }
}

TEST_F(ConfigEmpresa, TheCertificateCheckTellsDetailsExpiryOrTheLoadersError)
{
    // The clock is held at the current time while certificates are checked for expiry.
    ScopedClock agora(QDateTime::currentDateTime());
    TestPki& pki = TestPki::instance();
    abrir();
    EditBuffer& b = janela->Logica().QryParametros();
    // Puts the path in the buffer, types the password (if any) into the emptied box, clicks the
    // check and returns the messages it raised.
    const auto verificar = [&](const QString& caminho, const QString& senha) {
        b.setValue(QStringLiteral("NFE_CERTIFICADO_LOCAL"), caminho);
        janela->EditSenhaA1->clear();
        if (!senha.isEmpty())
            QTest::keyClicks(janela->EditSenhaA1, senha);
        tela.clear();
        janela->btnValidarCertificado->click();
        return textos();
    };
    // A valid certificate: the details start with the holder, show the document as digits only and
    // end with the type.
    QStringList r = verificar(pki.pfx(TestPki::Titular::ECnpj), QString::fromLatin1(TestPki::SENHA));
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("Detalhes do certificado:\r\n• Titular: LOJA MODELO LTDA"))) << r[0].toStdString();
    EXPECT_TRUE(r[0].contains(QStringLiteral("• CNPJ/CPF: 11222333000181\r\n")));
    EXPECT_TRUE(r[0].endsWith(QStringLiteral("\r\n• Tipo: A1")));
    EXPECT_EQ(tela.messages()[0].messageTitle, QStringLiteral("Certificado Digital Validado"));

    // An expired certificate gives one warning with its end date as dd/mm/yyyy, under a title that
    // starts with a space.
    r = verificar(pki.pfx(TestPki::Titular::Expirado), QString::fromLatin1(TestPki::SENHA));
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ATENÇÃO: Certificado vencido desde \\d\\d/\\d\\d/\\d{4}!$")).match(r[0]).hasMatch())
        << r[0].toStdString();
    EXPECT_EQ(tela.messages()[0].messageTitle, QStringLiteral(" Certificado vencido"));

    // A wrong password shows the loader's own error text after a fixed prefix.
    r = verificar(pki.pfx(TestPki::Titular::ECnpj), QStringLiteral("errada"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].startsWith(QStringLiteral("Erro ao carregar o certificado: Senha"))) << r[0].toStdString();

    // Without a typed password the stored one is used; without either, it is asked for.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = :S WHERE EMPRESA = 1"),
             {{"S", TSegredos::GravarSegredo(QString::fromLatin1(TestPki::SENHA))}});
    // Reopened so the window loads the newly stored password; the box stays empty and the stored
    // one is used.
    delete janela.data();
    abrir();
    janela->Logica().QryParametros().setValue(QStringLiteral("NFE_CERTIFICADO_LOCAL"), pki.pfx(TestPki::Titular::ECnpj));
    tela.clear();
    janela->btnValidarCertificado->click();
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos()[0].endsWith(QStringLiteral("• Tipo: A1")));
    // With the stored password removed and the box empty, the check stops by asking for a
    // password.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_SENHA = NULL WHERE EMPRESA = 1"));
    delete janela.data();
    abrir();
    janela->Logica().QryParametros().setValue(QStringLiteral("NFE_CERTIFICADO_LOCAL"), pki.pfx(TestPki::Titular::ECnpj));
    tela.clear();
    janela->btnValidarCertificado->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Senha obrigatória!")});

    // An empty path: the warning, then the file dialog, whose choice is kept.
    int dialogos = 0;
    // The file dialog is replaced by a function that counts its calls and returns a fixed path.
    TFrmConfigEmpresa::DefinirSeletorCertificado([&](QWidget*) {
        ++dialogos;
        return QStringLiteral("/certs/escolhido.pfx");
    });
    // A blank path counts as empty: the warning shows, the dialog opens once, and its path is put
    // into the buffer.
    janela->Logica().QryParametros().setValue(QStringLiteral("NFE_CERTIFICADO_LOCAL"), QStringLiteral("  "));
    tela.clear();
    janela->btnValidarCertificado->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Primeiro coloque o caminho do certificado digital!")});
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(janela->Logica().QryParametros().field(QStringLiteral("NFE_CERTIFICADO_LOCAL")).asString(),
              QStringLiteral("/certs/escolhido.pfx"));

    // The serial-number button: OpenSSL only explains; another kind asks the engine, which has
    // no certificate store here, so nothing changes.
    tela.clear();
    // With NFE_SSL_TIPO 'OPENSSL' from SetUp, the serial-number button only shows this
    // explanation.
    janela->Button3->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("[Tipo de SSL] Para ler número de série de certificado digital,\r"
                                                   "utilize WinCrypt ou Capicom.")});
    janela->Logica().QryParametros().setValue(QStringLiteral("NFE_SSL_TIPO"), QStringLiteral("WINCRYPT"));
    tela.clear();
    janela->Button3->click();
    // Under WINCRYPT there is no message and the stored serial, AB12, stays.
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_EQ(janela->Logica().QryParametros().field(QStringLiteral("NFE_CERTIFICADO_NUMSERIE")).asString(),
              QStringLiteral("AB12"));
}

TEST_F(ConfigEmpresa, ANonAdministratorIsRefusedTheWindowAndEveryActEvenWhenNamedChefia)
{
    // A second user, 22, named CHEFIA; user 5, BALCAO, comes from the base fixture.
    inserirUsuario(22, QStringLiteral("CHEFIA"), QStringLiteral("GERENTE"), 1);
    const QString antes = tudo();
    // For each user a new session is started, then the window is created and each act is called
    // directly, without showing it.
    for (int codigo : {5, 22}) {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(codigo, codigo == 5 ? QStringLiteral("BALCAO") : QStringLiteral("CHEFIA"),
                              codigo == 5 ? QStringLiteral("balcao") : QStringLiteral("chefia"));
        tela.clear();
        auto* j = static_cast<TFrmConfigEmpresa*>(CriarFrmConfigEmpresa(nullptr));
        janela = j;
        EXPECT_FALSE(j->FormShow());
        TFrmConfigEmpresaLogica& l = j->Logica();
        EXPECT_FALSE(l.Gravar());
        EXPECT_EQ(l.CadastrarEmpresa(), 0);
        EXPECT_FALSE(l.VerificarCertificado());
        l.LerNumeroSerie();
        // Five refusals, one each for FormShow, Gravar, CadastrarEmpresa, VerificarCertificado and
        // LerNumeroSerie, all with the same text.
        EXPECT_EQ(textos(), QStringList(5, QStringLiteral("Somente um administrador pode alterar as configurações da empresa.")));
        // The VISUALIZAR permission check with an empty code is also denied to these users.
        EXPECT_FALSE(TfrmUniversal::TemPermissaoCodigo(QString(), QStringLiteral("VISUALIZAR")));
        delete j;
    }
    // Neither user wrote anything.
    EXPECT_EQ(tudo(), antes);
}

// ----------------------------------------------------------------------------------------------
// Settings that cannot stop the counter, and a copied company made distinct.

class OperadorDeCaixaConfig : public ConfigEmpresa
{
protected:
    // Replaces the text of a bound box by keyboard ("" empties it).
    void substituir(const char* AColuna, const QString& ATexto)
    {
        // Delete after selecting all empties the box even when ATexto is empty, which typing an
        // empty text alone would not do.
        auto* campo = achar<TCampoTexto>(QLatin1String(AColuna));
        campo->setFocus();
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, ATexto);
    }
};

// The series and last numbers of NF-e and NFC-e: empty or negative is refused with the field
// named, the focus on it and nothing written.
TEST_F(OperadorDeCaixaConfig, EmptyOrNegativeNumberingIsRefusedAndNothingIsWritten)
{
    const QString vazioNFCe = QStringLiteral("O campo \"Nº da Ultima NFC-e\" não pode ficar vazio.\r\n"
                                             "Informe o número da última NFC-e emitida (0 se nenhuma foi emitida).");
    struct Caso
    {
        const char* coluna;
        const char* texto;
        QString mensagem;
    };
    // Empty and negative values for each numbering field; a series that is not a number, "A", gets
    // its own message.
    const Caso casos[] = {
        {"NFCE_SEQUENCIA", "", vazioNFCe},
        {"NFCE_SEQUENCIA", "-1",
         QStringLiteral("O campo \"Nº da Ultima NFC-e\" não pode ser negativo.\r\n"
                        "Informe o número da última NFC-e emitida (0 se nenhuma foi emitida).")},
        {"NFE_SEQUENCIA", "",
         QStringLiteral("O campo \"Ultima Sequência NF-e\" não pode ficar vazio.\r\n"
                        "Informe o número da última NF-e emitida (0 se nenhuma foi emitida).")},
        {"NFE_SERIE", "-2",
         QStringLiteral("O campo \"Série da NF-e\" não pode ser negativo.\r\n"
                        "Informe a série das NF-e (0 quando não houver outra).")},
        {"NFCE_SERIE", "", QStringLiteral("O campo \"Série da NFC-e\" não pode ficar vazio.\r\nInforme a série das NFC-e.")},
        {"NFCE_SERIE", "-1", QStringLiteral("O campo \"Série da NFC-e\" não pode ser negativo.\r\nInforme a série das NFC-e.")},
        {"NFCE_SERIE", "A", QStringLiteral("O campo \"Série da NFC-e\" deve ser um número inteiro.")},
    };
    // One snapshot serves all cases, since every refused save must leave the rows as they were.
    const QString antes = tudo();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + "=" + c.texto);
        abrir();
        substituir(c.coluna, QString::fromUtf8(c.texto));
        tela.clear();
        janela->btnGravar->click();
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_EQ(tudo(), antes);
        EXPECT_TRUE(janela->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), achar<TCampoTexto>(QLatin1String(c.coluna)));
        delete janela.data();
    }
    // 0 is a last number: nothing issued yet.
    abrir();
    // 0 is accepted and stored as a last NFC-e number.
    substituir("NFCE_SEQUENCIA", QStringLiteral("0"));
    janela->btnGravar->click();
    EXPECT_EQ(coluna("NFCE_SEQUENCIA"), QStringLiteral("0"));
}

// A series is a number from 0 to 999, as the schemas allow: the settings refuse any other, with
// the field named and nothing written, and store the NFC-e's in one form ("001" is "1").
class DocumentoNuncaPerdidoSerieConfiguracao : public OperadorDeCaixaConfig
{
};

TEST_F(DocumentoNuncaPerdidoSerieConfiguracao, ASeriesIsANumberFrom0To999StoredInOneForm)
{
    struct Caso
    {
        const char* coluna;
        const char* texto;
        const char* gravado;  // nullptr: refused with `mensagem`
        QString mensagem;
    };
    const QString foraNFCe = QStringLiteral("O campo \"Série da NFC-e\" deve ser um número de 0 a 999.\r\nInforme a série das NFC-e.");
    // Leading zeros are dropped when stored ("0999" becomes 999). NFC-e "1000" and "+5" are
    // refused with the range message, as is NF-e series 1000.
    const Caso casos[] = {
        {"NFCE_SERIE", "001", "1", {}},
        {"NFCE_SERIE", "0", "0", {}},
        {"NFCE_SERIE", "999", "999", {}},
        {"NFCE_SERIE", "0999", "999", {}},
        {"NFCE_SERIE", "1000", nullptr, foraNFCe},
        {"NFCE_SERIE", "+5", nullptr, foraNFCe},
        {"NFE_SERIE", "002", "2", {}},
        {"NFE_SERIE", "1000", nullptr,
         QStringLiteral("O campo \"Série da NF-e\" deve ser um número de 0 a 999.\r\n"
                        "Informe a série das NF-e (0 quando não houver outra).")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + "=" + c.texto);
        const QString antes = tudo();
        abrir();
        substituir(c.coluna, QString::fromUtf8(c.texto));
        tela.clear();
        janela->btnGravar->click();
        if (c.gravado) {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
            EXPECT_EQ(coluna(c.coluna), QString::fromLatin1(c.gravado));
        } else {
            EXPECT_EQ(textos(), QStringList{c.mensagem});
            EXPECT_EQ(tudo(), antes);
            EXPECT_EQ(QApplication::focusWidget(), achar<TCampoTexto>(QLatin1String(c.coluna)));
        }
        delete janela.data();
    }
}

// The last NFC-e number never goes below what the series used: a sale's number, a voided one, a
// number left behind to be voided. The refusal names it; a new series may start again.
class VendaNoEstadoVistoNumeracao : public OperadorDeCaixaConfig
{
};

TEST_F(VendaNoEstadoVistoNumeracao, UltimaNFCeNaoFicaAbaixoDoUsadoNaSerie)
{
    // Series 1 starts with 130 as its last number.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = '1', NFCE_SEQUENCIA = 130 WHERE EMPRESA = 1"));
    // Numbers used in series 1: 120 on a sale written '001', 125 on a row without STATUS written
    // '1', and 130 left behind by sale 77. The highest, 130, is the floor.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS, "
                            "NFE_SITUACAOCODIGO) VALUES (1, 120, 'NFCE', '65', '001', 'TRANSMITIDO', '100')"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, "
                            "NFE_SITUACAOCODIGO) VALUES (1, 125, 'NFCE', '65', '1', 'I')"));
    executar(QStringLiteral("INSERT INTO NFCE_NUMEROS_ABANDONADOS (EMPRESA, MODELO, SERIE, NUMERO, MOTIVO, ID_VENDA, "
                            "DATA_REGISTRO) VALUES (1, '65', '1', 130, 'VENDA EXCLUIDA', 77, CURRENT_TIMESTAMP)"));
    // Another company's and another series' numbers do not count.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS) "
                            "VALUES (2, 900, 'NFCE', '65', '1', 'TRANSMITIDO')"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS) "
                            "VALUES (1, 800, 'NFCE', '65', '3', 'TRANSMITIDO')"));
    // Below 130 in series 1 is refused, naming nº 130 and what used it; 131 and 140 are saved.
    // Series 2 has no numbers, so 0 is kept. In series 3 the highest is sale 800, so 799 is
    // refused and 800 kept.
    struct Caso
    {
        const char* ultimo;
        const char* serie;
        const char* recusa;  // part of the refusal; nullptr: saved
    } casos[] = {
        {"100", "1", "nº 130 (deixado sem documento (venda 77))"},
        {"129", "1", "série 1: nº 130"},
        {"140", "1", nullptr},
        {"131", "1", nullptr},
        {"0", "2", nullptr},
        {"0", "1", "nº 130"},
        {"799", "3", "nº 800 (venda"},
        {"800", "3", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.serie) + "/" + c.ultimo);
        const QString antes = tudo();
        abrir();
        // The series is replaced before the last number, and both go in the same save.
        substituir("NFCE_SERIE", QString::fromLatin1(c.serie));
        substituir("NFCE_SEQUENCIA", QString::fromLatin1(c.ultimo));
        tela.clear();
        janela->btnGravar->click();
        if (c.recusa) {
            ASSERT_EQ(textos().size(), 1);
            EXPECT_TRUE(textos().first().contains(QString::fromUtf8(c.recusa))) << textos().first().toStdString();
            EXPECT_EQ(tudo(), antes);
            // A refusal puts the focus on the last-number box.
            EXPECT_EQ(QApplication::focusWidget(), achar<TCampoTexto>(QStringLiteral("NFCE_SEQUENCIA")));
        } else {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
            EXPECT_EQ(coluna("NFCE_SEQUENCIA"), QString::fromLatin1(c.ultimo));
            EXPECT_EQ(coluna("NFCE_SERIE"), QString::fromLatin1(c.serie));
        }
        delete janela.data();
    }
}

// The last NF-e number never goes below what its series used: an NF-e of the series in any state
// (authorised, cancelled, a draft numbered and never sent), a voided number (the voiding's row of
// code '5'), a number left behind. The refusal names the highest and what used it; a new series
// may start again, and a series taken up again may not start below what it used.
class NFeComoAutorizadaNumeracao : public OperadorDeCaixaConfig
{
};

TEST_F(NFeComoAutorizadaNumeracao, UltimaNFeNaoFicaAbaixoDoUsadoNaSerie)
{
    // Series 1, last number 60. Used in series 1: 40 authorised, 45 cancelled and written '001',
    // 50 a draft, 55 the voiding's row, and 60 left behind by sale 91 under model '55'. The
    // highest is 60.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 60 WHERE EMPRESA = 1"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS, "
                            "NFE_SITUACAOCODIGO, OPERACAO) VALUES (1, 40, 'NFE', '55', '1', 'FECHADO', '100', 'SAIDA')"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS, "
                            "NFE_SITUACAOCODIGO, OPERACAO) VALUES (1, 45, 'NFE', '55', '001', 'CANCELADO', '3', "
                            "'CANCELADO')"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS, "
                            "NFE_SITUACAOCODIGO, OPERACAO) VALUES (1, 50, 'NFE', '55', '1', 'ABERTO', '1', 'SAIDA')"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, NFE_CHAVEACESSO, "
                            "NFE_SITUACAOCODIGO) VALUES (1, 55, 'NFE', '55', '1', 'CHAVE NÃO GERADA', '5')"));
    executar(QStringLiteral("INSERT INTO NFCE_NUMEROS_ABANDONADOS (EMPRESA, MODELO, SERIE, NUMERO, MOTIVO, ID_VENDA, "
                            "DATA_REGISTRO) VALUES (1, '55', '1', 60, 'VENDA EXCLUIDA', 91, CURRENT_TIMESTAMP)"));
    // Another company's, another series', and the NFC-e's numbers do not count.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS) "
                            "VALUES (2, 900, 'NFE', '55', '1', 'FECHADO')"));
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS) "
                            "VALUES (1, 700, 'NFE', '55', '2', 'FECHADO')"));
    // Sale 800 is an NFC-e (model '65') in series 1, so it must not raise the NF-e floor.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, NUMERO_NOTAFISCAL, TIPO_NF, MODELO, SERIE, STATUS) "
                            "VALUES (1, 800, 'NFCE', '65', '1', 'TRANSMITIDO')"));
    // Below 60 in series 1 is refused and 60 or 61 saved. Series 3 has nothing, so 0 is kept.
    // Series 2's highest is 700, so 699 is refused and 700 kept.
    struct Caso
    {
        const char* ultimo;
        const char* serie;
        const char* recusa; // part of the refusal; nullptr: saved
    } casos[] = {
        {"30", "1", "nº 60 (deixado sem documento (venda 91))"},
        {"59", "1", "série 1: nº 60"},
        {"61", "1", nullptr},
        {"60", "1", nullptr},
        {"0", "3", nullptr},
        {"0", "1", "nº 60"},
        {"699", "2", "nº 700 (venda"},
        {"700", "2", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.serie) + "/" + c.ultimo);
        const QString antes = tudo();
        abrir();
        substituir("NFE_SERIE", QString::fromLatin1(c.serie));
        substituir("NFE_SEQUENCIA", QString::fromLatin1(c.ultimo));
        tela.clear();
        janela->btnGravar->click();
        if (c.recusa) {
            ASSERT_EQ(textos().size(), 1);
            EXPECT_TRUE(textos().first().contains(QString::fromUtf8(c.recusa))) << textos().first().toStdString();
            // Every NF-e refusal also names the last-sequence field.
            EXPECT_TRUE(textos().first().contains(QStringLiteral("Ultima Sequência NF-e"))) << textos().first().toStdString();
            EXPECT_EQ(tudo(), antes);
            EXPECT_EQ(QApplication::focusWidget(), achar<TCampoTexto>(QStringLiteral("NFE_SEQUENCIA")));
        } else {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
            EXPECT_EQ(coluna("NFE_SEQUENCIA"), QString::fromLatin1(c.ultimo));
            EXPECT_EQ(coluna("NFE_SERIE"), QString::fromLatin1(c.serie));
        }
        delete janela.data();
    }
    // Only the voiding's row names the number voided.
    executar(QStringLiteral("DELETE FROM NFCE_NUMEROS_ABANDONADOS"));
    // With the left-behind row deleted, 55 from the voiding's row is the highest, and the refusal
    // calls it "inutilizado".
    abrir();
    substituir("NFE_SERIE", QStringLiteral("1"));
    substituir("NFE_SEQUENCIA", QStringLiteral("54"));
    tela.clear();
    janela->btnGravar->click();
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().first().contains(QStringLiteral("nº 55 (inutilizado)"))) << textos().first().toStdString();
    delete janela.data();
}

// "Cadastrar Empresa", then the copy's settings: its own document, series and last numbers,
// while it has issued nothing; its NFC-e numbers are its own. Once it has issued a document the
// document is fixed.
TEST_F(OperadorDeCaixaConfig, ACopiedCompanyIsGivenItsOwnDocumentAndIssuesItsOwnNumbers)
{
    abrir();
    // The document panel is enabled while company 1 has issued nothing.
    EXPECT_TRUE(achar<QWidget>(QStringLiteral("PainelCNPJ"))->isEnabled()) << "company 1 issued no document yet";
    delete janela.data();
    // A sale carrying an NFC-e number makes company 1 an issuer, so on reopening the panel is
    // disabled.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, STATUS) "
                            "VALUES (1, 'NFCE', '65', '2', 300, 'FATURADO')"));
    abrir();
    EXPECT_FALSE(achar<QWidget>(QStringLiteral("PainelCNPJ"))->isEnabled());
    tela.answer(true);
    janela->btnCadastrar->click();
    const int nova = valor(QStringLiteral("SELECT MAX(EMPRESA) FROM CONFIG_EMPRESAS")).toInt();
    delete janela.data();

    // The session moves to the copy, which has issued nothing, so its CNPJ may still change.
    empresa.DefinirEmpresaAtiva(nova);
    abrir();
    ASSERT_TRUE(achar<QWidget>(QStringLiteral("PainelCNPJ"))->isEnabled());
    EXPECT_EQ(achar<TCampoTexto>(QStringLiteral("CNPJ"))->text(), QStringLiteral("11.222.333/0001-81"));
    // A wrong document is refused.
    substituir("CNPJ", QStringLiteral("45723174000111"));
    tela.clear();
    janela->btnGravar->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("CNPJ inválido ou não informado!")});
    EXPECT_EQ(QApplication::focusWidget(), achar<TCampoTexto>(QStringLiteral("CNPJ")));
    substituir("CNPJ", QStringLiteral("45723174000110"));
    substituir("NFCE_SERIE", QStringLiteral("7"));
    substituir("NFCE_SEQUENCIA", QStringLiteral("0"));
    substituir("NFE_SERIE", QStringLiteral("3"));
    substituir("NFE_SEQUENCIA", QStringLiteral("0"));
    tela.clear();
    janela->btnGravar->click();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(coluna("CNPJ", nova), QStringLiteral("45.723.174/0001-10"));
    EXPECT_EQ(empresa.DadosEmpresa().CNPJ, QStringLiteral("45.723.174/0001-10"));
    EXPECT_EQ(coluna("CNPJ"), QStringLiteral("11.222.333/0001-81"));
    // The copy's counter starts at 0, so its first number is 1 and its next 2, while company 1
    // goes on from 300 to 301: the two sequences are separate.
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(nova), 1);
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(1), 301);
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(nova), 2);
    EXPECT_EQ(coluna("NFCE_SERIE", nova) + u'|' + coluna("NFE_SERIE", nova), QStringLiteral("7|3"));

    // The copy issues: its document can no longer change.
    executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, STATUS) "
                            "VALUES (:E, 'NFCE', '65', '7', 1, 'FATURADO')"),
             {{"E", nova}});
    delete janela.data();
    abrir();
    EXPECT_FALSE(achar<QWidget>(QStringLiteral("PainelCNPJ"))->isEnabled());
    // The CNPJ is put into the buffer directly, past the disabled panel; the save refuses it and
    // the stored one stays.
    janela->Logica().QryParametros().setValue(QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81"));
    tela.clear();
    janela->btnGravar->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("O CNPJ não pode ser alterado: esta empresa já emitiu documentos fiscais.")});
    EXPECT_EQ(coluna("CNPJ", nova), QStringLiteral("45.723.174/0001-10"));
}

// The PIX account is the company's own: F8 offers its accounts only and another company's code
// is not found; one of another company already stored is not used, and the settings say so; a
// copied company takes no account of the company it copies.
TEST_F(ConfigEmpresa, DinheiroNoCaixaAbertoPixAccountIsTheCompanysOwn)
{
    // Account 4 belongs to company 1 and account 5 to company 2, and company 1 points at 5.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, CTA_CORRENTE, NOME_CORRENTISTA, ATIVO)"
                            " VALUES (4, 1, 341, '111', 'LOJA', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, CTA_CORRENTE, NOME_CORRENTISTA, ATIVO)"
                            " VALUES (5, 2, 341, '222', 'FILIAL', 'SIM')"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 5 WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    // The session does not use another company's account: PIX_IDBANCO reads 0.
    EXPECT_EQ(empresa.DadosEmpresa().PIX_IDBANCO, 0);
    abrir();
    EXPECT_EQ(achar<QLabel>(QStringLiteral("lblAvisoContaPix"))->text(),
              QStringLiteral("A conta 5 escolhida para receber PIX não é desta empresa e não é usada: "
                             "escolha uma conta corrente desta empresa."));
    auto* pix = achar<TEditCodigoPesquisa>(QStringLiteral("PIX_IDBANCO"));
    // Its page shown, as the person reaches it.
    // Outer pages first: turning a page shows its own first page again.
    QList<QWidget*> caminho;
    // caminho holds the ancestors from the top window down to the code box.
    for (QWidget* w = pix; w != nullptr; w = w->parentWidget())
        caminho.prepend(w);
    for (QWidget* w : caminho) {
        QWidget* pilha = w->parentWidget();
        if (auto* paginas = qobject_cast<QTabWidget*>(pilha ? pilha->parentWidget() : nullptr))
            paginas->setCurrentWidget(w);
    }
    ASSERT_TRUE(pix->isVisible());
    QStringList oferecidas;
    RoteiroModal roteiro;
    // When the search window opens, the codes it lists are collected, and it is then closed with
    // Escape.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [&oferecidas](QWidget* aberta) {
        auto* pesquisa = static_cast<TFrmPesquisa*>(aberta);
        const auto* modelo = qobject_cast<const QueryModel*>(pesquisa->GridPesquisa->model());
        for (int i = 0; modelo && i < modelo->rowCount(); ++i)
            oferecidas.append(modelo->field(i, QStringLiteral("CODIGO")).asString());
        Pressionar(Qt::Key_Escape);
    });
    pix->CaixaCodigo()->setFocus();
    // F8 in the code box opens the search, which must offer account 4 only.
    QTest::keyClick(pix->CaixaCodigo(), Qt::Key_F8);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(oferecidas, QStringList{QStringLiteral("4")});
    // Code 5, of the other company, is not found; code 4 is.
    pix->DefinirCodigo(QStringLiteral("5"));
    EXPECT_FALSE(pix->Encontrado());
    pix->DefinirCodigo(QStringLiteral("4"));
    EXPECT_TRUE(pix->Encontrado());

    tela.answer(true);
    // The copy starts with no PIX account at all.
    janela->btnCadastrar->click();
    const int nova = valor(QStringLiteral("SELECT MAX(EMPRESA) FROM CONFIG_EMPRESAS")).toInt();
    ASSERT_GT(nova, 2);
    EXPECT_EQ(coluna("PIX_IDBANCO", nova), QString());
}

} // namespace
