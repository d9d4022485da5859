# Sources compiled on their own instead of in a batch: each defines file-local helpers, constants
# or test cases under names a neighbour in its batch also uses.

set(ZAVO_SOZINHOS
  catalogue/consultas/TCNPJService.cpp
  catalogue/etiquetas/TFrmEtiquetasLogica.cpp
  catalogue/relatorios/TRelatoriosEstoque.cpp
  catalogue/relatorios/TfrmFiltrosRelatoriosLogica.cpp
  finance/caixa/TFrmCaixa.cpp
  finance/receber/carne/TFrmRelatorioCarne.cpp
  fiscal/danfe/TLayoutDANFE.cpp
  fiscal/emissao/TTransmissaoNFe.cpp
  fiscal/manutencao/TOperacoesNFCe.cpp
  fiscal/manutencao/TResolucaoVendaNFCe.cpp
  nfe/model/xml/TNFeXmlWriterFechamento.cpp
  nfe/model/xml/TNFeXmlWriterIBSCBS.cpp
  nfe/model/xml/TNFeXmlWriterImpostos.cpp
  nfe/model/xml/TNFeXmlWriterItens.cpp
  nfe/model/xml/TNFeXmlWriterPartes.cpp
  nfe/model/xml/TNFeXmlWriterTransporte.cpp
  nfe/model/xml/TXmlElemento.cpp
  nfe/transmission/TDFeSSL.cpp
  nfe/transmission/TWebServicesConf.cpp
  nfe/transmission/colecao/NotaFiscal.cpp
  nfe/transmission/evento/TRetConsSitNFe.cpp
  nfe/transmission/evento/TRetEventoNFe.cpp
  nfe/transmission/proc/TGeradorProcNFe.cpp
  platform/crypto/TAssinaturaXml.cpp
  platform/crypto/TCertificadoA1.cpp
  platform/crypto/TSenhaUsuario.cpp
  platform/money/FailureLog.cpp
  platform/net/TClienteHttps.cpp
  pos/caixa/TfrmAberturaCaixaLogica.cpp
  pos/pagamento/TRecebiveisVenda.cpp
  pos/pedidos/TFrmPedidoVendasLogica.cpp
  pos/pedidos/TFrmRelatorioPedido.cpp
  pos/recibos/TResumoCaixa.cpp
  tests/app/LojaComoEncontradaXvfbTest.cpp
  tests/app/ManutencaoNFCePDVXvfbTest.cpp
  tests/app/MenuPrincipalCompletoTest.cpp
  tests/app/TecladoNoProdutoXvfbTest.cpp
  tests/catalogue/etiquetas/EtiquetasXvfbTest.cpp
  tests/catalogue/ncm/JanelasNCMTest.cpp
  tests/core/CriarEsquemaBaseTest.cpp
  tests/core/DireitosDeAgoraTest.cpp
  tests/core/EsquemaAtualizadoTest.cpp
  tests/core/TGerenciadorLogTest.cpp
  tests/core/TTratamentoErrosTest.cpp
  tests/core/TUtilitariosBancoTest.cpp
  tests/core/TUtilitariosFiscalTest.cpp
  tests/finance/banco/MovimentacoesBancariasTelaTest.cpp
  tests/finance/banco/TelasBancoXvfbTest.cpp
  tests/finance/caixa/LivroCaixaXvfbTest.cpp
  tests/finance/cartao/CartaoXvfbTest.cpp
  tests/finance/centavos/FinancasEmCentavosTeste.cpp
  tests/finance/cofre/TelasCofreXvfbTest.cpp
  tests/finance/concordam/FinancasConcordamTest.cpp
  tests/finance/demonstrativos/DemonstrativosXvfbTest.cpp
  tests/finance/pagar/TelasPagarXvfbTest.cpp
  tests/finance/receber/TelasReceberXvfbTest.cpp
  tests/finance/saldos/ServidorSaldosVerdadeirosTest.cpp
  tests/fiscal/danfe/DANFeInterfaceTest.cpp
  tests/fiscal/emissao/ParcelasNFeTest.cpp
  tests/fiscal/emissao/RecusadoAntesDoNumeroTest.cpp
  tests/fiscal/emissao/RegistroDaSefazFechamentoTituloEditadoTest.cpp
  tests/fiscal/emissao/UmaConversaSefazNFeTest.cpp
  tests/fiscal/emissao/VendaUmaSituacaoContingenciaTest.cpp
  tests/fiscal/entrada/CompraComoChegouTest.cpp
  tests/fiscal/manutencao/NadaPresoNaEsperaTravasTest.cpp
  tests/fiscal/nfce/NFCeBalcaoRealReemissaoTest.cpp
  tests/fiscal/notafiscal/NotaFiscalXvfbTest.cpp
  tests/fiscal/venda/UmaConversaSefazSituacaoTest.cpp
  tests/nfe/model/codes/ConversoesTolerantesTest.cpp
  tests/nfe/model/rules/TNFeValidarRegrasTest.cpp
  tests/nfe/model/util/ChaveAcessoTest.cpp
  tests/nfe/model/xml/TNFeXmlReaderOutrosEmitentesTest.cpp
  tests/nfe/model/xml/TNFeXmlWriterICMSTest.cpp
  tests/nfe/model/xml/TNFeXmlWriterImpostosTest.cpp
  tests/nfe/model/xml/TNFeXmlWriterItensTest.cpp
  tests/nfe/model/xml/TNFeXmlWriterPartesTest.cpp
  tests/nfe/transmission/TDFeSSLTest.cpp
  tests/nfe/transmission/TFisNFeTest.cpp
  tests/nfe/transmission/colecao/TNotasFiscaisTest.cpp
  tests/nfe/transmission/evento/RetornosEventoTest.cpp
  tests/nfe/transmission/proc/TGeradorProcNFeTest.cpp
  tests/nfe/transmission/servicos/TDFeWebServiceTest.cpp
  tests/nfe/transmission/servicos/TNFeStatusServicoTest.cpp
  tests/nfe/transmission/servicos/distribuicao/TDistribuicaoDFeTest.cpp
  tests/nfe/transmission/servicos/evento/TNFeEnvEventoTest.cpp
  tests/nfe/transmission/servicos/inutilizacao/TNFeInutilizacaoTest.cpp
  tests/nfe/transmission/servicos/inutilizacao/TinutNFeTest.cpp
  tests/nfe/transmission/tabela/ResolucaoServicosTest.cpp
  tests/nfe/transmission/tabela/TabelaEmbutidaTest.cpp
  tests/platform/crypto/TCertificadoA1Test.cpp
  tests/platform/devices/TFisETQTest.cpp
  tests/platform/devices/TFisPosPrinterTest.cpp
  tests/platform/money/FormatTest.cpp
  tests/platform/ui/TFrmAvisoSistemaTest.cpp
  tests/pos/caixa/CaixaXvfbTest.cpp
  tests/pos/pagamento/PagamentoXvfbTest.cpp
  tests/pos/pagamento/TituloAmarradoCorridaTest.cpp
  tests/pos/pedidos/MesmaTravaPedidoTest.cpp
  tests/pos/pedidos/PedidoVendaXvfbTest.cpp
  tests/pos/recibos/CupomResumoCaixaXvfbTest.cpp
  tests/pos/venda/BalcaoCobraODevidoTest.cpp
  tests/pos/venda/BalcaoGuardaCadaPagamentoTest.cpp
  tests/pos/venda/ConclusaoInterrompidaTest.cpp
  tests/pos/venda/DinheiroDoBalcaoXvfbTest.cpp
)

function(zavo_pastas_com_alvos pasta saida)
  set(lista ${pasta})
  get_property(filhas DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
  foreach(filha IN LISTS filhas)
    zavo_pastas_com_alvos(${filha} mais)
    list(APPEND lista ${mais})
  endforeach()
  set(${saida} ${lista} PARENT_SCOPE)
endfunction()

if(CMAKE_UNITY_BUILD AND ZAVO_SOZINHOS)
  list(TRANSFORM ZAVO_SOZINHOS PREPEND "${PROJECT_SOURCE_DIR}/")
  zavo_pastas_com_alvos(${PROJECT_SOURCE_DIR} pastas)
  foreach(pasta IN LISTS pastas)
    set_source_files_properties(${ZAVO_SOZINHOS} DIRECTORY ${pasta} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endif()
