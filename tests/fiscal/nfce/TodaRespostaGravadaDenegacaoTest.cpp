// A denial the authority gives is recorded first and alone, with its code and protocol, whatever
// follows it. A counter's sale issued off-line is sent by the office's "Transmitir" and denied
// (302); what follows the record (the stock back, the titles, the refund) fails, by a write the
// shop's database refuses or by a death at a step: the denial and its protocol stay recorded and
// the sale reads as denied with its rest waiting; the message says so and names the key, F9 on the
// "Aguardando Caixa" tab, which finishes it once; pressed again it writes nothing.
// At the counter the denial of the sale on the screen is recorded alone with its protocol and told
// once, naming F5, which ends the sale; a record the database refuses is told as such, naming F5,
// which asks the authority again and records it.

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"
#include "core/TSituacaoVenda.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "platform/money/Checkpoint.h"
#include "pos/venda/TConclusaoVenda.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"

namespace {

using SV = TSituacaoVenda::TSituacao;

class TodaRespostaGravadaDenegacao : public BalcaoNFCe
{
protected:
    // Returns to stock of sale AVenda.
    int devolucoesDenegacao(int AVenda)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE WHERE REFERENCIA_ID = :V AND "
                                           "TIPO_MOVIMENTO = 'E'"),
                            {{"V", AVenda}});
    }
    int esperaDenegacao(int AVenda)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                            {{"V", AVenda}});
    }
    SV situacaoDenegacao(int AVenda)
    {
        return TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, AVenda));
    }
    QString protocoloDaAutoridade(int AVenda)
    {
        const std::optional<TAutoridadeSimulada::TDocumento> d = autoridade->documento(coluna(AVenda, "NFE_CHAVEACESSO"));
        return d ? d->nProt : QString();
    }
    // Every row the sale writes when finished, to tell a second press that wrote something.
    QString rastroDenegacao(int AVenda)
    {
        return linhaVenda(AVenda) + QStringLiteral("|%1|%2|%3")
                                        .arg(devolucoesDenegacao(AVenda))
                                        .arg(esperaDenegacao(AVenda))
                                        .arg(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO"),
                                                          {}));
    }
    // As the sale screen shows the service's errors.
    static void mostrarErrosDenegacao(Tela& ATela)
    {
        ATela.servico->OnNFCeError = [](const QString& t) {
            TSistemaMensagens::Erro(QStringLiteral("Falha ao processar NFC-e: \r") + t, QStringLiteral("Erro NFC-e"));
        };
    }
    void estoqueRecusadoDenegacao()
    {
        executar(QStringLiteral("CREATE TRIGGER TESTE_DENEGACAO_ESTOQUE FOR MOV_ESTOQUE ACTIVE BEFORE INSERT "
                                "POSITION 10 AS\n"
                                "BEGIN\n"
                                "  IF (NEW.TIPO_MOVIMENTO = 'E') THEN\n"
                                "    EXCEPTION ZAVO_ERRO 'Produto em contagem de estoque.';\n"
                                "END"));
    }
};

// How the step after the record fails.
struct CasoFalhaDenegacao
{
    const char* nome;
    bool recusada;       // the shop's database refuses the stock's return
    const char* passo;   // else a death at this step
};

class TodaRespostaGravadaDenegacaoPasso : public TodaRespostaGravadaDenegacao,
                                         public testing::WithParamInterface<CasoFalhaDenegacao>
{
};

TEST_P(TodaRespostaGravadaDenegacaoPasso, ListaRegistraADenegacaoEF9ConcluiUmaVez)
{
    const CasoFalhaDenegacao& caso = GetParam();
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    const Currency inicial = estoque();
    int v = 0;
    {
        Tela caixa(dm);
        TTelaVendaTeste::ApontarInternet(0);
        v = vender(caixa);
        apontarInternet();
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA")) << mensagens(apresentador).toStdString();
    ASSERT_EQ(estoque(), inicial - Currency(2));

    if (caso.recusada)
        estoqueRecusadoDenegacao();
    else
        quedaEm(caso.passo);
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    apresentador.clear();
    TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
    try {
        (void)lista.Reenviar(*TVendaNFCe::Ler(v));
    } catch (const std::exception&) {
        // Told to the user.
    }
    Checkpoint::setHandler({});
    if (caso.recusada)
        executar(QStringLiteral("DROP TRIGGER TESTE_DENEGACAO_ESTOQUE"));

    // The authority's denial and its protocol are on the sale; nothing of the rest.
    const QString protocolo = protocoloDaAutoridade(v);
    ASSERT_FALSE(protocolo.isEmpty());
    EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocolo);
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), QString());
    EXPECT_EQ(situacaoDenegacao(v), SV::DenegadaEstornoAguardando);
    EXPECT_EQ(devolucoesDenegacao(v), 0);
    EXPECT_EQ(estoque(), inicial - Currency(2));
    const QString dito = mensagens(apresentador);
    EXPECT_TRUE(dito.contains(QStringLiteral("A denegação da SEFAZ está gravada na venda %1 (protocolo %2)")
                                  .arg(v)
                                  .arg(protocolo)))
        << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("\"F9 | Lançar no Caixa\" na aba \"Aguardando Caixa\""))) << dito.toStdString();
    // One notice for one denial: the one that names the key.
    EXPECT_EQ(dito.count(QStringLiteral("denega")), 1) << dito.toStdString();
    EXPECT_EQ(dito.count(QStringLiteral("está gravada")), 1) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("a denegação foi registrada"))) << dito.toStdString();

    // The key the message names: the rest done once, the denial kept.
    apresentador.clear();
    apresentador.answer(true);  // "Lançar ... no caixa N?"
    EXPECT_TRUE(lista.LancarNoCaixa(*TVendaNFCe::Ler(v))) << mensagens(apresentador).toStdString();
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocolo);
    EXPECT_EQ(situacaoDenegacao(v), SV::Denegada);
    EXPECT_EQ(devolucoesDenegacao(v), 1);
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(esperaDenegacao(v), 0);

    // Pressed again: nothing waits, nothing written.
    const QString antes = rastroDenegacao(v);
    apresentador.clear();
    EXPECT_FALSE(lista.LancarNoCaixa(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(rastroDenegacao(v), antes);
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(autoridade->documentos().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Falhas, TodaRespostaGravadaDenegacaoPasso,
                         testing::Values(CasoFalhaDenegacao{"estoque_recusado", true, nullptr},
                                         CasoFalhaDenegacao{"morta_no_pedido", false, "resolucaonfce.venda"},
                                         CasoFalhaDenegacao{"morta_no_estoque", false, "resolucaonfce.estoque"},
                                         CasoFalhaDenegacao{"morta_nos_titulos", false, "resolucaonfce.pagamentos"}),
                         [](const testing::TestParamInfo<CasoFalhaDenegacao>& p) { return std::string(p.param.nome); });

// The counter: the denial of the sale on the screen recorded alone with its protocol, told once
// with F5, which ends the sale as denied.
TEST_F(TodaRespostaGravadaDenegacao, BalcaoGravaOProtocoloEDizF5UmaVez)
{
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    const Currency inicial = estoque();
    Tela caixa(dm);
    mostrarErrosDenegacao(caixa);
    const int v = vender(caixa, QStringLiteral("2"), [this, &apresentador] {
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        apresentador.clear();
    });
    ASSERT_EQ(caixa.logica.VendaID(), v) << mensagens(apresentador).toStdString();
    const QString protocolo = protocoloDaAutoridade(v);
    ASSERT_FALSE(protocolo.isEmpty());
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocolo);
    EXPECT_TRUE(TFrmPDVLogica::DenegadaAEncerrar(TSituacaoVenda::Ler(dm.DBConexao, v)));
    // One box: the denial, its protocol and the key.
    ASSERT_EQ(apresentador.messages().size(), 1) << mensagens(apresentador).toStdString();
    const QString dito = mensagens(apresentador);
    EXPECT_TRUE(dito.contains(QStringLiteral("protocolo %1): a denegação foi gravada nesta venda").arg(protocolo)))
        << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("\"F5 - Concluir Venda\" a encerra como denegada"))) << dito.toStdString();

    // F5 ends it: its stock back, the protocol kept.
    apresentador.clear();
    EXPECT_FALSE(caixa.logica.ConcluirVenda());
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocolo);
    EXPECT_EQ(estoque(), inicial);
}

// The counter's record refused by the database: told as such, naming F5, which asks the authority
// and records the denial, nothing sent again.
TEST_F(TodaRespostaGravadaDenegacao, BalcaoRegistroRecusadoF5Registra)
{
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    Tela caixa(dm);
    mostrarErrosDenegacao(caixa);
    const int v = vender(caixa, QStringLiteral("2"), [this, &apresentador] {
        executar(QStringLiteral("CREATE TRIGGER TESTE_DENEGACAO_RECUSADA FOR VENDAS ACTIVE BEFORE UPDATE POSITION 30 AS\n"
                                "BEGIN\n"
                                "  IF (NEW.NFE_SITUACAOCODIGO = '302') THEN\n"
                                "    EXCEPTION ZAVO_ERRO 'Banco indisponível.';\n"
                                "END"));
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        apresentador.clear();
    });
    executar(QStringLiteral("DROP TRIGGER TESTE_DENEGACAO_RECUSADA"));
    ASSERT_EQ(caixa.logica.VendaID(), v) << mensagens(apresentador).toStdString();
    EXPECT_NE(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    ASSERT_EQ(apresentador.messages().size(), 1) << mensagens(apresentador).toStdString();
    const QString dito = mensagens(apresentador);
    EXPECT_TRUE(dito.contains(QStringLiteral("mas a denegação não foi gravada nesta venda"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("\"F5 - Concluir Venda\" nesta venda consulta a SEFAZ e grava a denegação")))
        << dito.toStdString();
    const qsizetype registros = autoridade->registros().size();

    // F5: the authority asked, the denial and its protocol recorded, nothing sent again.
    apresentador.clear();
    EXPECT_FALSE(caixa.logica.ConcluirVenda());
    EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocoloDaAutoridade(v));
    EXPECT_EQ(autoridade->registros().size(), registros);
    EXPECT_EQ(autoridade->documentos().size(), 1);
}

// A sale denied at the counter whose screen died: "Deseja restaurar?" Yes shows one box, the
// denial, what the sale received and F5, which ends it as denied.
TEST_F(TodaRespostaGravadaDenegacao, BalcaoRestauradaDenegadaUmaCaixa)
{
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    const Currency inicial = estoque();
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("2"), [this] {
            autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        });
        // The screen dies with the sale on it.
    }
    ASSERT_TRUE(TFrmPDVLogica::DenegadaAEncerrar(TSituacaoVenda::Ler(dm.DBConexao, v)));

    Tela caixa(dm);
    apresentador.clear();
    apresentador.answer(true);  // "Deseja restaurar?"
    caixa.logica.NovaVenda();
    EXPECT_EQ(caixa.logica.VendaID(), v);
    // The question and one box.
    ASSERT_EQ(apresentador.messages().size(), 2) << mensagens(apresentador).toStdString();
    const QString dito = apresentador.messages().at(1).text;
    EXPECT_TRUE(dito.contains(QStringLiteral("foi denegada pela SEFAZ"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("\"F5 - Concluir Venda\" a encerra como denegada"))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("receber o restante"))) << dito.toStdString();

    apresentador.clear();
    EXPECT_FALSE(caixa.logica.ConcluirVenda());
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(caixa.logica.VendaID(), 0);
}

// The cashier gives up (F6) a sale whose document the authority denied (110), paid in cash.
// When the rest of the denial fails the message names what the customer paid; when the denial
// itself cannot be recorded it says so, naming F6, which asks the authority again and records it.
TEST_F(TodaRespostaGravadaDenegacao, BalcaoF6FalhasDizemOPagoEATecla)
{
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    const struct
    {
        const char* nome;
        const char* gatilho;  // what the shop's database refuses
        bool registrada;      // the denial stays recorded
        const char* trecho;   // the message names it
    } casos[] = {
        {"estoque recusado",
         "CREATE TRIGGER TESTE_DENEGACAO_F6 FOR MOV_ESTOQUE ACTIVE BEFORE INSERT POSITION 10 AS\n"
         "BEGIN\n  IF (NEW.TIPO_MOVIMENTO = 'E') THEN EXCEPTION ZAVO_ERRO 'Produto em contagem de estoque.';\nEND",
         true, "Os pagamentos já recebidos desta venda serão descartados:\r\nDinheiro: R$ "},
        {"registro recusado",
         "CREATE TRIGGER TESTE_DENEGACAO_F6 FOR VENDAS ACTIVE BEFORE UPDATE POSITION 30 AS\n"
         "BEGIN\n  IF (NEW.NFE_SITUACAOCODIGO = '110') THEN "
         "EXCEPTION ZAVO_ERRO 'Banco indisponível.';\nEND",
         false, "mas a denegação não foi gravada nesta venda: "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int v = 0;
        {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [this] {
                autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente"));
            });
            ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO")) << mensagens(apresentador).toStdString();
            executar(QString::fromUtf8(caso.gatilho));
            apresentador.clear();
            apresentador.answer(true);  // "Deseja cancelar venda atual?"
            caixa.logica.ConfirmarCancelamento();
            executar(QStringLiteral("DROP TRIGGER TESTE_DENEGACAO_F6"));
            const QString dito = mensagens(apresentador);
            EXPECT_TRUE(dito.contains(QString::fromUtf8(caso.trecho))) << dito.toStdString();
            if (caso.registrada) {
                EXPECT_EQ(situacaoDenegacao(v), SV::DenegadaEstornoAguardando);
                EXPECT_TRUE(dito.contains(QStringLiteral("A denegação da SEFAZ está gravada na venda %1").arg(v)))
                    << dito.toStdString();
                continue;
            }
            EXPECT_TRUE(dito.contains(QStringLiteral("\"F6 - Cancelar Venda\" nesta venda consulta a SEFAZ de novo e "
                                                     "grava a denegação")))
                << dito.toStdString();
            EXPECT_FALSE(dito.contains(QStringLiteral("Não foi possível resolver"))) << dito.toStdString();
            // F6 again: the authority asked, the denial recorded and finished.
            apresentador.clear();
            apresentador.answer(true);
            caixa.logica.ConfirmarCancelamento();
            EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO")) << mensagens(apresentador).toStdString();
            EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocoloDaAutoridade(v));
        }
        autoridade->restabelecer();
    }
}

// Both NFC-e lists send an off-line sale the authority denies, and the shop's database refuses the
// denial's own record: the message says the authority denied it, that nothing of it is recorded,
// and names "F4 | Recuperar", which asks the authority (nothing sent again) and records the denial
// with its protocol, its rest then finished as every denial's. On the twin's path the counter's
// on-line attempt was denied and its answer lost: the authority holds that one, not the off-line
// copy the lists send, and F4 finds it as the send did.
struct CasoListaDenegacao
{
    const char* nome;
    TListaNFCe lista;
    bool gemea;  // the on-line attempt is the one denied
};

class TodaRespostaGravadaDenegacaoLista : public TodaRespostaGravadaDenegacao,
                                          public testing::WithParamInterface<CasoListaDenegacao>
{
};

TEST_P(TodaRespostaGravadaDenegacaoLista, RegistroRecusadoDitoEGravadoPeloF4)
{
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    const Currency inicial = estoque();
    int v = 0;
    {
        Tela caixa(dm);
        if (GetParam().gemea) {
            v = vender(caixa, QStringLiteral("2"), [this] {
                // The on-line send is processed and denied, its answer lost: the counter goes off-line.
                autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
                autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoDerrubada, 1);
            });
            autoridade->restabelecer();
        } else {
            TTelaVendaTeste::ApontarInternet(0);
            v = vender(caixa);
            apontarInternet();
        }
    }
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA")) << mensagens(apresentador).toStdString();
    // The key the authority holds the number under.
    const QString chave = GetParam().gemea ? TSituacaoNFCe::ChaveGemea(coluna(v, "NFE_CHAVEACESSO"))
                                           : coluna(v, "NFE_CHAVEACESSO");
    executar(QStringLiteral("CREATE TRIGGER TESTE_DENEGACAO_LISTA FOR VENDAS ACTIVE BEFORE UPDATE POSITION 30 AS\n"
                            "BEGIN\n"
                            "  IF (NEW.NFE_SITUACAOCODIGO = '302') THEN EXCEPTION ZAVO_ERRO 'Banco indisponível.';\n"
                            "END"));
    if (!GetParam().gemea)
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    apresentador.clear();
    TOperacoesNFCe lista(modulo(), GetParam().lista);
    try {
        (void)lista.Reenviar(*TVendaNFCe::Ler(v));
    } catch (const std::exception&) {
        // Told to the user.
    }
    executar(QStringLiteral("DROP TRIGGER TESTE_DENEGACAO_LISTA"));
    const std::optional<TAutoridadeSimulada::TDocumento> negado = autoridade->documento(chave);
    ASSERT_TRUE(negado.has_value()) << chave.toStdString();
    const QString protocolo = negado->nProt;
    ASSERT_FALSE(protocolo.isEmpty());
    EXPECT_NE(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), QString());
    const QString dito = mensagens(apresentador);
    EXPECT_TRUE(dito.contains(QStringLiteral("mas a denegação não foi gravada nesta venda"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("\"F4 | Recuperar\""))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("a denegação foi registrada"))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("está gravada"))) << dito.toStdString();
    const qsizetype registros = autoridade->registros().size();

    // "F4 | Recuperar" on the office's list: asked, recorded, nothing sent again.
    apresentador.clear();
    apresentador.answer(true);  // "Lançar o estorno no caixa N, aberto agora?"
    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    (void)escritorio.RecuperarNFCe(*TVendaNFCe::Ler(v));
    EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302")) << mensagens(apresentador).toStdString();
    EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), protocolo);
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO")) << mensagens(apresentador).toStdString();
    EXPECT_EQ(estoque(), inicial);
    EXPECT_EQ(autoridade->registros().size(), registros);
    EXPECT_EQ(autoridade->documentos().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Listas, TodaRespostaGravadaDenegacaoLista,
                         testing::Values(CasoListaDenegacao{"escritorio", TListaNFCe::Escritorio, false},
                                         CasoListaDenegacao{"caixa", TListaNFCe::Caixa, false},
                                         CasoListaDenegacao{"gemea_escritorio", TListaNFCe::Escritorio, true},
                                         CasoListaDenegacao{"gemea_caixa", TListaNFCe::Caixa, true}),
                         [](const testing::TestParamInfo<CasoListaDenegacao>& p) { return std::string(p.param.nome); });

// A counter's sale the authority denied keeps 'ABERTO' while the rest of its denial waits: the
// conclusion that posts a sale's money (the counter's, a waiting sale's) reads it by its situation
// and posts, bills and writes nothing.
TEST_F(TodaRespostaGravadaDenegacao, ConclusaoDaDenegadaAbertaNadaLanca)
{
    prepararBalcao();
    modulo().SetCertificados();
    RecordingPresenter apresentador;
    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [this] {
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    });
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO")) << mensagens(apresentador).toStdString();
    ASSERT_EQ(situacaoDenegacao(v), SV::Denegada);
    const int aberto = valorInteiro(QStringLiteral("SELECT MAX(ID) FROM CAIXA WHERE STATUS = 'ABERTO'"), {});
    ASSERT_GT(aberto, 0);
    const QString linha = linhaVenda(v);
    const QStringList postados = movimentos(v);
    TConclusaoVenda conclusao(dm);
    conclusao.Registro.DefinirDaSessao(QStringLiteral("NFCE"), true);
    EXPECT_EQ(conclusao.Finalizar(v, aberto), TConclusaoVenda::TFinal::Inexistente);
    EXPECT_EQ(movimentos(v), postados);
    EXPECT_EQ(linhaVenda(v), linha);
}

} // namespace
