// Renders every label of a ZPL file to PNG with a renderer that is not ours, for the label tests:
//   node render.cjs <file.zpl> <widthMm> <heightMm> <dotsPerMm> <outPrefix>   ->  <outPrefix>-1.png, ...
const fs = require("node:fs");
const path = require("node:path");
const { ready } = require(path.join(__dirname, "node_modules", "zpl-renderer-js"));
(async () => {
  const [arquivo, largura, altura, dpmm, prefixo] = process.argv.slice(2);
  const zpl = fs.readFileSync(arquivo).toString("latin1");
  const { api } = await ready;
  const etiquetas = await api.zplToBase64MultipleAsync(zpl, Number(largura), Number(altura), Number(dpmm));
  etiquetas.forEach((b64, i) => fs.writeFileSync(`${prefixo}-${i + 1}.png`, Buffer.from(b64, "base64")));
  console.log(etiquetas.length);
  process.exit(0);
})().catch((e) => { console.error(String(e && e.stack || e)); process.exit(1); });
