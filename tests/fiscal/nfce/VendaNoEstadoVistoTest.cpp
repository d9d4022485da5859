// Each screen acts only on the sale it holds, in the state it saw. The sale screen holds one
// sale by its id: when the office authorises that sale from its list, the cashier's F6 and Esc
// say so and touch no other row of the terminal (an NF-e draft, another operator's coupon). The
// lists never transmit a sale still open at a counter. A resend from either list answered with a
// denial leaves the marks the counter's denial leaves (out of the sales in force, stock back,
// payments out of force, out of the off-line reminder and of "Reenviar Todas OFFline"). The
// document's series is the one its number was taken in. An off-line copy is never sent while the
// authority holds the on-line copy of its number: that one is adopted. Sales are made and settled through the
// program's own paths against the strict simulated authority.

#include <gtest/gtest.h>

#include "core/TLembreteNFCeOffline.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "pos/venda/TTravaVenda.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/nfce/TSituacaoNFCe.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

class VendaNoEstadoVisto : public BalcaoNFCe
{
protected:
    // Numbers both in force on a sale and queued for voiding.
    int emVigorEDeixados()
    {
        return valorInteiro(QStringLiteral(
            "SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES G JOIN VENDAS V ON V.CODIGO = G.CODIGO JOIN "
            "NFCE_NUMEROS_ABANDONADOS A ON A.EMPRESA = V.EMPRESA AND A.NUMERO = V.NUMERO_NOTAFISCAL "
            "AND A.INUTILIZADO = 'NAO' WHERE V.TIPO_NF = 'NFCE'"));
    }
    int pedidosAutorizacao()
    {
        int n = 0;
        for (const auto& r : autoridade->registros())
            n += r.mudanca == TAutoridadeSimulada::TMudanca::Autorizada ? 1 : 0;
        return n;
    }
    // An NF-e draft of the wizard on this computer, with the columns the wizard writes for a new
    // NF-e (TFrmCadNFeLogica).
    int rascunhoNFe()
    {
        return inserir(QStringLiteral("VENDAS"),
                       {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("NUMERO_NOTAFISCAL"), 0},
                        {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA")}, {QStringLiteral("MODELO"), QStringLiteral("55")},
                        {QStringLiteral("SERIE"), QStringLiteral("1")}, {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                        {QStringLiteral("CUPOM"), QStringLiteral("NAO")}, {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                        {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")}, {QStringLiteral("ID_USUARIO"), 7},
                        {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")}, {QStringLiteral("ID_CLIENTE"), cliente()},
                        {QStringLiteral("NOME_TERMINAL"), SessaoEmpresa->TerminalAtual().NOME},
                        {QStringLiteral("FINALIDADE"), QStringLiteral("0")},
                        {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}},
                       QStringLiteral("CODIGO"))
            .toInt();
    }
};

} // namespace

// An NF-e draft and another operator's coupon wait on the terminal while the counter's sale is
// authorised from the office's list (its answer had been lost at the counter); the cashier then
// presses F6 and Esc: the screen says its sale left, and no other row is deleted or changed.
TEST_F(VendaNoEstadoVisto, OutraVendaDoTerminalNuncaEAtingida)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const int rascunho = rascunhoNFe();
    ASSERT_GT(rascunho, 0);
    int outroCupom = 0;
    {
        // Another operator's coupon, rung up on this terminal and left pending.
        Tela outro(dm);
        outro.logica.NovaVenda();
        adicionar(outro, QStringLiteral("1"));
        outroCupom = outro.logica.VendaID();
    }
    executar(QStringLiteral("UPDATE VENDAS SET ID_USUARIO = 99 WHERE CODIGO = :V"), {{"V", outroCupom}});
    const QString antesRascunho = linhaVenda(rascunho);
    const QString antesCupom = linhaVenda(outroCupom);

    Tela caixa(dm);
    const int v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.envio.respondido"); });
    ASSERT_FALSE(ultimaConclusao);
    ASSERT_EQ(caixa.logica.VendaID(), v);
    ASSERT_LT(rascunho, v);
    ASSERT_LT(outroCupom, v);

    // The office's "F4 | Recuperar" refuses the sale the cashier still shows.
    modulo().SetCertificados();
    EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*TVendaNFCe::Ler(v)));
    // The sale the cashier still shows is settled by another screen of its counter (the only one
    // that may conclude a sale open there), its document found authorised.
    ASSERT_EQ(TResolucaoVendaNFCe(caixa.logica.Modulo().FisNFe1()).Resolver(v), TResolucaoVendaNFCe::TDesfecho::Autorizada)
        << mensagens(apresentador).toStdString();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    const QString autorizada = linhaVenda(v);
    const Currency estoqueAntes = estoque();

    apresentador.clear();
    apresentador.answer(true);  // "Deseja cancelar venda atual?"
    caixa.logica.ConfirmarCancelamento();
    EXPECT_TRUE(mensagens(apresentador).contains(TFrmPDVLogica::MensagemVendaFora(v, QStringLiteral("NFC-e autorizada"))))
        << mensagens(apresentador).toStdString();
    EXPECT_FALSE(caixa.logica.FVendaIniciada);
    EXPECT_EQ(caixa.logica.VendaID(), 0);
    EXPECT_TRUE(caixa.logica.SairPDV());

    EXPECT_EQ(linhaVenda(rascunho), antesRascunho);
    EXPECT_EQ(linhaVenda(outroCupom), antesCupom);
    EXPECT_EQ(linhaVenda(v), autorizada);
    EXPECT_EQ(estoque(), estoqueAntes);
    conferirLedger();
}

// The lists' "Transmitir" and "Reenviar" refuse a sale still open at a counter, as their
// cancellation does: nothing is sent and the row stays as the counter left it.
TEST_F(VendaNoEstadoVisto, ListasRecusamVendaAbertaNoCaixa)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    for (const TListaNFCe lista : {TListaNFCe::Caixa, TListaNFCe::Escritorio}) {
        SCOPED_TRACE(lista == TListaNFCe::Caixa ? "caixa" : "escritório");
        int v = 0;
        {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("1"), [] { quedaEm("nfce.escrita.gravada"); });
        }
        ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
        const QString antes = linhaVenda(v);
        const int pedidos = pedidosAutorizacao();
        apresentador.clear();
        TOperacoesNFCe operacoes(modulo(), lista);
        EXPECT_FALSE(operacoes.Reenviar(*TVendaNFCe::Ler(v)));
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("ainda está aberta no caixa")))
            << mensagens(apresentador).toStdString();
        EXPECT_EQ(linhaVenda(v), antes);
        EXPECT_EQ(pedidosAutorizacao(), pedidos);
        desistir(v);
    }
}

// A table of resends of an off-line NFC-e answered 110, 301 and 302, from each list: the marks
// equal the counter's denial, and neither the reminder nor "Reenviar Todas OFFline" sees the sale
// again.
TEST_F(VendaNoEstadoVisto, DenegacaoNoReenvioDeixaAsMarcasDoBalcao)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    for (const TListaNFCe lista : {TListaNFCe::Caixa, TListaNFCe::Escritorio}) {
        for (const int codigo : {110, 301, 302}) {
            SCOPED_TRACE((lista == TListaNFCe::Caixa ? std::string("caixa ") : std::string("escritório ")) +
                         std::to_string(codigo));
            apresentador.clear();
            const Currency estoqueAntes = estoque();
            int v = 0;
            {
                Tela caixa(dm);
                v = vender(caixa, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
                apontarInternet();
            }
            ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
            ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
            ASSERT_EQ(coluna(v, "NFE_TRANSMITIDO"), QStringLiteral("OFFLINE"));
            ASSERT_EQ(estoque(), estoqueAntes - Currency(2));
            ASSERT_GT(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", v}}), 0);

            autoridade->roteirizarProximos(codigo, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal"));
            TOperacoesNFCe operacoes(modulo(), lista);
            // The refund handed back where the user chooses: the sale's register, still open.
            apresentador.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
            try {
                EXPECT_FALSE(operacoes.Reenviar(*TVendaNFCe::Ler(v)));
            } catch (const std::exception&) {
                // The authority's refusal is told as the engine's message.
            }
            EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Estorno da venda %1 lançado no caixa").arg(v)))
                << mensagens(apresentador).toStdString();
            EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
            EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QString::number(codigo));
            EXPECT_EQ(coluna(v, "NFE_TRANSMITIDO"), QString());
            EXPECT_EQ(estoque(), estoqueAntes);
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}), 0);
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND "
                                                  "COALESCE(ESTORNADO, 'NAO') <> 'SIM'"),
                                   {{"V", v}}),
                      0);
            EXPECT_EQ(aba(v), TFiltroVendasNFCe::AbaDenegado);
            for (const TNFCeOffline& p : TLembreteNFCeOffline::Pendentes(dm.DBConexao, 1))
                EXPECT_NE(p.CODIGO, v);
            const int pedidos = pedidosAutorizacao();
            TOperacoesNFCe todas(modulo(), TListaNFCe::Caixa);
            (void)todas.ReenviarTodas(1);
            EXPECT_EQ(pedidosAutorizacao(), pedidos);
            // Not numbered again, nor queued for voiding: the authority keeps it denied.
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS WHERE NUMERO = :N"),
                                   {{"N", coluna(v, "NUMERO_NOTAFISCAL").toInt()}}),
                      0);
            conferirLedger();
        }
    }
}

// The counter's on-line send was processed by the authority and its answer lost, so the counter
// issued the same number off-line. The authority holds the on-line copy: the off-line copy's
// resend from each list, and the settlement of the sale given up at the counter before it was
// concluded, adopt the on-line copy and send nothing, whether or not its file is on this computer
// (its key follows from the stored one); the authority's ledger holds one document for the sale.
TEST_F(VendaNoEstadoVisto, CopiaOnlineAutorizadaEAdotada)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    enum class TCaminho { ListaCaixa, ListaEscritorio, DesistenciaNoBalcao };
    const struct
    {
        const char* nome;
        TCaminho caminho;
    } caminhos[] = {{"lista do caixa", TCaminho::ListaCaixa},
                    {"lista do escritório", TCaminho::ListaEscritorio},
                    {"F6 no balcão", TCaminho::DesistenciaNoBalcao}};
    for (const auto& c : caminhos) {
        for (const bool arquivoAqui : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (arquivoAqui ? " com o arquivo" : " sem o arquivo"));
            apresentador.clear();
            const bool balcao = c.caminho == TCaminho::DesistenciaNoBalcao;
            int v = 0;
            {
                Tela caixa(dm);
                v = vender(caixa, QStringLiteral("1"), [this, balcao] {
                    // The on-line send is processed, its answer lost: the counter goes off-line.
                    autoridade->queda(Q::ConexaoDerrubada, 1);
                    // Given up before the sale was concluded: a crash once its off-line copy is
                    // written (the second document written, after the on-line one).
                    if (balcao)
                        Checkpoint::setHandler([escritos = 0](const QString& p) mutable {
                            if (p == u"nfce.escrita.gravada" && ++escritos == 2) {
                                Checkpoint::setHandler({});
                                throw std::runtime_error("queda simulada");
                            }
                        });
                });
            }
            autoridade->restabelecer();
            ASSERT_EQ(coluna(v, "STATUS"), QString::fromLatin1(balcao ? "ABERTO" : "CONTIGENCIA"))
                << mensagens(apresentador).toStdString();
            const QString chave = coluna(v, "NFE_CHAVEACESSO");
            ASSERT_EQ(chave.mid(34, 1), QStringLiteral("9")) << chave.toStdString();
            const QString gemea = TSituacaoNFCe::ChaveGemea(chave);
            const std::optional<TAutoridadeSimulada::TDocumento> online = autoridade->documento(gemea);
            ASSERT_TRUE(online.has_value());
            ASSERT_EQ(online->cStat, 100);
            const QString arquivoOnline =
                QFileInfo(coluna(v, "NFE_ARQUIVO")).absoluteDir().filePath(gemea + QStringLiteral("-nfe.xml"));
            ASSERT_TRUE(QFileInfo(arquivoOnline).isFile());
            // Another computer: the counter's on-line file is not here.
            if (!arquivoAqui)
                ASSERT_TRUE(QFile::rename(arquivoOnline, arquivoOnline + QStringLiteral(".outro")));
            const int envios = sefaz().contagem(QStringLiteral("NFeAutorizacao"));

            if (balcao) {
                desistir(v, true);
            } else {
                TOperacoesNFCe lista(modulo(), c.caminho == TCaminho::ListaCaixa ? TListaNFCe::Caixa
                                                                                  : TListaNFCe::Escritorio);
                EXPECT_TRUE(lista.Reenviar(*TVendaNFCe::Ler(v))) << mensagens(apresentador).toStdString();
            }
            EXPECT_EQ(sefaz().contagem(QStringLiteral("NFeAutorizacao")), envios);
            EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO")) << mensagens(apresentador).toStdString();
            EXPECT_EQ(coluna(v, "NFE_CHAVEACESSO"), gemea);
            EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), online->nProt);
            EXPECT_EQ(coluna(v, "NFE_ARQUIVO"), arquivoOnline);
            EXPECT_FALSE(autoridade->documento(chave).has_value());
            int daVenda = 0;
            for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
                daVenda += d.numero == coluna(v, "NUMERO_NOTAFISCAL").toInt() && d.modelo == 65 ? 1 : 0;
            EXPECT_EQ(daVenda, 1);
            // Nothing left for "Reenviar Todas OFFline" either.
            for (const TNFCeOffline& p : TLembreteNFCeOffline::Pendentes(dm.DBConexao, 1))
                EXPECT_NE(p.CODIGO, v);
            EXPECT_EQ(emVigorEDeixados(), 0);
            if (!arquivoAqui)
                ASSERT_TRUE(QFile::rename(arquivoOnline + QStringLiteral(".outro"), arquivoOnline));
            conferirLedger();
        }
    }
}

// A series changed in the settings after a sale took its number: the document is built in the
// sale's series, and the next sale takes the new one.
TEST_F(VendaNoEstadoVisto, SerieDoDocumentoEADaVenda)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("1"), [] { quedaEm("nfce.escrita.antes"); });
    }
    ASSERT_EQ(coluna(v, "SERIE"), QString::number(SERIE_NFCE));
    const int numero = coluna(v, "NUMERO_NOTAFISCAL").toInt();
    ASSERT_GT(numero, 0);
    const int nova = SERIE_NFCE + 1;
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SERIE = :S, NFCE_SEQUENCIA = 0 WHERE EMPRESA = 1"),
             {{"S", QString::number(nova)}});
    SessaoEmpresa->DefinirEmpresaAtiva(1);
    {
        // The restored sale is concluded: its document in its own series.
        Tela caixa(dm);
        apresentador.answer(true);  // "Deseja restaurar?"
        caixa.logica.NovaVenda();
        ASSERT_EQ(caixa.logica.VendaID(), v);
        EXPECT_TRUE(caixa.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
    }
    const auto doc = autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, SERIE_NFCE, numero);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->cStat, 100);
    EXPECT_FALSE(autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, nova, numero).has_value());
    // The next sale numbers in the new series.
    Tela caixa(dm);
    const int seguinte = vender(caixa, QStringLiteral("1"));
    EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    EXPECT_EQ(coluna(seguinte, "SERIE"), QString::number(nova));
    EXPECT_TRUE(autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, nova, 1).has_value());
    conferirLedger();
}

// Two attachments on the server: the counter settles a given-up sale (the sale driver, held with
// the sale's turn taken before it asks the authority) while the office recovers the same sale from
// its list. The office is told at once that the counter settles it, and writes nothing; for each answer of the authority no authorised or denied key lacks its sale and no
// number is both in force and queued for voiding.
TEST_F(VendaNoEstadoVisto, ServidorEscritorioEsperaOAcertoDoBalcao)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const std::optional<ConnectionParams> banco = levarAoServidor(QStringLiteral("venda-no-estado-visto.fdb"));
    ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
    modulo().SetCertificados();
    const struct
    {
        const char* nome;
        std::function<void(VendaNoEstadoVisto&)> antes;  // before F5
        std::function<void(VendaNoEstadoVisto&)> depois; // before the settlement
        const char* saida;
        const char* status;
    } casos[] = {
        {"autorizada", [](auto&) { quedaEm("nfce.envio.respondido"); }, {}, "TRANSMITIDO", "TRANSMITIDO"},
        {"denegada", [](auto& t) { t.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado")); }, {},
         "DENEGADO", "DENEGADO"},
        {"sem resposta", [](auto&) { quedaEm("nfce.escrita.gravada"); },
         [](auto& t) { t.autoridade->queda(Q::ConexaoRecusada); }, "AGUARDANDO_SEFAZ", "AGUARDANDO_SEFAZ"},
        {"217", [](auto&) { quedaEm("nfce.escrita.gravada"); }, {}, "EXCLUIR", "ABERTO"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int v = 0;
        {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [&] { caso.antes(*this); });
            ASSERT_FALSE(ultimaConclusao) << mensagens(apresentador).toStdString();
        }
        ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
        if (caso.depois)
            caso.depois(*this);
        const std::optional<TVendaNFCe> vista = TVendaNFCe::Ler(v);
        ASSERT_TRUE(vista.has_value());
        ProgramaDriver balcao(QStringLiteral(ZAVO_PDV_CARGA), *banco,
                              {QStringLiteral("resolver"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                               QString::number(v), TestPki::instance().caPem(), QStringLiteral("--parar-em"),
                               QString::fromLatin1(TResolucaoVendaNFCe::PassoTravada)});
        ASSERT_TRUE(balcao.esperarParada(QString::fromLatin1(TResolucaoVendaNFCe::PassoTravada)));
        // The office is told at once that the counter is settling the sale, and writes nothing:
        // the counter holds the sale's turn with the authority, not its row.
        bool recuperada = false;
        QString falha;
        try {
            recuperada = TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*vista);
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
        EXPECT_TRUE(mensagens(apresentador).contains(
            QStringLiteral("A venda %1 está sendo resolvida na SEFAZ no terminal CAIXA-01").arg(v)))
            << mensagens(apresentador).toStdString();
        balcao.continuar();
        const QStringList linhas = balcao.terminar();
        autoridade->restabelecer();
        EXPECT_EQ(linhas, QStringList{QStringLiteral("RESOLVIDA %1 %2").arg(v).arg(QString::fromLatin1(caso.saida))})
            << balcao.erros().toStdString();
        EXPECT_FALSE(recuperada);
        EXPECT_EQ(coluna(v, "STATUS"), QString::fromLatin1(caso.status));
        conferirLedger();
        EXPECT_EQ(emVigorEDeixados(), 0);
        if (coluna(v, "STATUS") == u"ABERTO")
            desistir(v);
        EXPECT_EQ(emVigorEDeixados(), 0);
        apresentador.clear();
    }
}

// An order follows its sale whatever road the sale takes: billed when the sale comes into force,
// open again when it is left behind, deleted or denied, held while the sale waits for the
// authority, and cancelled from either NFC-e list as the NF-e list cancels it.
TEST_F(VendaNoEstadoVisto, PedidoSegueSuaVenda)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    enum class TFim { Nada, F6, F6Oferta, CancelarCaixa, CancelarEscritorio };
    const struct
    {
        const char* estrada;
        std::function<void(VendaNoEstadoVisto&)> antes;  // before F5
        std::function<void(VendaNoEstadoVisto&)> depois; // after F5
        TFim fim;
        const char* venda;   // the sale's STATUS afterwards; "" deleted
        const char* pedido;  // the order's STATUS afterwards
        bool importavel;     // F12 takes the order again
    } estradas[] = {
        {"autorizada", {}, {}, TFim::Nada, "TRANSMITIDO", "FATURADO", false},
        {"contingência", [](auto&) { TTelaVendaTeste::ApontarInternet(0); }, [](auto& t) { t.apontarInternet(); },
         TFim::Nada, "CONTIGENCIA", "FATURADO", false},
        {"autorizada no F6", [](auto&) { quedaEm("nfce.envio.respondido"); }, {}, TFim::F6Oferta, "TRANSMITIDO",
         "FATURADO", false},
        {"aguardando", [](auto&) { quedaEm("nfce.escrita.gravada"); },
         [](auto& t) { t.autoridade->queda(Q::ConexaoRecusada); }, TFim::F6, "AGUARDANDO_SEFAZ", "ABERTO", false},
        {"denegada", [](auto& t) { t.autoridade->roteirizarProximos(110, 1, QStringLiteral("Uso Denegado")); }, {},
         TFim::F6, "DENEGADO", "ABERTO", true},
        {"deixada", [](auto&) { quedaEm("nfce.escrita.gravada"); }, {}, TFim::F6, "", "ABERTO", true},
        {"cancelada no caixa", {}, {}, TFim::CancelarCaixa, "CANCELADO", "CANCELADO", false},
        {"cancelada no escritório", {}, {}, TFim::CancelarEscritorio, "CANCELADO", "CANCELADO", false},
    };
    int pedido = 700;
    for (const auto& e : estradas) {
        SCOPED_TRACE(e.estrada);
        apresentador.clear();
        ++pedido;
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) "
                                "VALUES (:C, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'ABERTO', 10.5)"),
                 {{"C", pedido}});
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                                "VLR_DESCONTO, VLR_TOTAL) VALUES (:C, 1, 1, :R, 1, 10.5, 0, 0, 10.5)"),
                 {{"C", pedido}, {"R", QString::fromLatin1(Referencia)}});
        int v = 0;
        {
            Tela caixa(dm);
            caixa.logica.Dialogos.PedidoProcurar = [pedido] { return pedido; };
            apresentador.answer(true);  // the order's summary: import it
            ASSERT_TRUE(caixa.logica.ImportarPedido()) << mensagens(apresentador).toStdString();
            v = caixa.logica.VendaID();
            if (e.antes)
                e.antes(*this);
            ultimaConclusao = caixa.logica.ConcluirVenda();
            Checkpoint::setHandler({});
            if (e.depois)
                e.depois(*this);
            if (e.fim == TFim::F6 || e.fim == TFim::F6Oferta) {
                apresentador.answer(true);  // "Deseja cancelar venda atual?"
                if (e.fim == TFim::F6Oferta)
                    apresentador.answer(false);  // "Deseja cancelar a NFC-e agora?"
                caixa.logica.ConfirmarCancelamento();
            }
        }
        autoridade->restabelecer();
        if (e.fim == TFim::CancelarCaixa || e.fim == TFim::CancelarEscritorio) {
            TOperacoesNFCe lista(modulo(), e.fim == TFim::CancelarCaixa ? TListaNFCe::Caixa : TListaNFCe::Escritorio);
            lista.PedirJustificativa = [](const TVendaNFCe&) {
                return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            };
            lista.MostrarSituacao = nullptr;
            EXPECT_TRUE(lista.Cancelar(*TVendaNFCe::Ler(v))) << mensagens(apresentador).toStdString();
        }
        EXPECT_EQ(existe(v) ? coluna(v, "STATUS") : QString(), QString::fromUtf8(e.venda))
            << mensagens(apresentador).toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :C"), {{"C", pedido}}),
                  QString::fromUtf8(e.pedido));
        // F12 again on the same order.
        {
            Tela caixa(dm);
            caixa.logica.Dialogos.PedidoProcurar = [pedido] { return pedido; };
            if (e.importavel)
                apresentador.answer(true);
            EXPECT_EQ(caixa.logica.ImportarPedido(), e.importavel) << mensagens(apresentador).toStdString();
            if (caixa.logica.VendaID() > 0) {
                apresentador.answer(true);
                caixa.logica.ConfirmarCancelamento();
            }
        }
        conferirLedger();
    }
}
