-- Demo data: a hardware and household goods shop.
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES
 ('CLASEPRECIOCOMPULSA', '3'), ('NOMBRE', 'FERRETERÍA EL TORNILLO S.R.L.'), ('CALLE', 'Av. San Martín'),
 ('NUMERO', '1450'), ('PISO', ''), ('LOCALIDAD', 'Rosario, Santa Fe'), ('TopConsArt', '1000'),
 ('NOM_PCLASE1', 'Contado'), ('NOM_PCLASE2', 'Cuenta Corriente'), ('NOM_PCLASE3', 'Compulsa'),
 ('NOM_PCLASE4', 'Mayorista'), ('NOM_PCLASE5', 'Distribuidor'), ('NOM_PCLASE6', 'Web'),
 ('NOM_PCLASE7', 'Promoción'), ('NOM_PCLASE8', 'Costo'),
 ('Stk_Nivel1', '12648384'), ('Stk_Nivel2', '16777215'), ('Stk_Nivel3', '8421631'), ('Stk_Nivel4', '12632256'),
 ('MostrarStockenConsultas', 'SI'), ('TituloClientes', 'Clientes'), ('TituloProveedores', 'Proveedores'),
 ('EXIGECLAVECONSULTALIKEARTICULOS', 'NO'), ('UsaConsultaLike', 'SI'), ('CantidadDecimales', '2'),
 ('UsaMultilesMonedas', 'NO'), ('UsaFacturaProforma', 'NO'), ('USACCOSTO', 'NO'),
 ('UNIDADDEMEDIDA_M3', 'M3'), ('UNIDADDEMEDIDA_BL', 'BL'), ('UNIDADDEMEDIDA_KG', 'KG'), ('PERIODO', '2026'),
 ('CFondo', '0'), ('CLetra', '0'), ('ModuloOrdenDeTrabajo', 'NO'), ('COMPULSA_DESHACER_USUARIOS', 'OPERADOR, ADMIN');

INSERT INTO TA_USUARIOS (NOMBRE, UNEGOCIO, NOMBRECOMPLETO) VALUES
 ('OPERADOR', '   1', 'Operador de Compras'), ('JUAN', '   2', 'Juan Pérez'), ('ADMIN', NULL, 'Administrador');

INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES
 ('   1', 'HERRAMIENTAS MANUALES'), ('   2', 'HERRAMIENTAS ELÉCTRICAS'), ('   3', 'PINTURERÍA'),
 ('   4', 'ELECTRICIDAD'), ('   5', 'PLOMERÍA'), ('   6', 'BULONERÍA'), ('   7', 'JARDÍN'), ('   8', 'LIMPIEZA'),
 ('   9', 'BAZAR'), ('  10', 'ILUMINACIÓN');

INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES
 ('   1', 'STANLEY'), ('   2', 'BAHCO'), ('   3', 'BOSCH'), ('   4', 'BLACK+DECKER'), ('   5', 'ALBA'),
 ('   6', 'SINTEPLAST'), ('   7', 'KALOP'), ('   8', 'SICA'), ('   9', 'TIGRE'), ('  10', 'FV'),
 ('  11', 'GAMMA'), ('  12', 'TRAMONTINA'), ('  13', 'ODERÍN'), ('  14', 'PHILIPS'), ('  15', 'GENÉRICA');

INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES
 ('01', 'FERRETERÍA'), ('0101', 'Herramientas de mano'), ('010101', 'Destornilladores'), ('010102', 'Llaves'),
 ('010103', 'Martillos y mazas'), ('0102', 'Herramientas eléctricas'), ('010201', 'Taladros'), ('010202', 'Amoladoras'),
 ('0103', 'Fijaciones'), ('010301', 'Tornillos'), ('010302', 'Tarugos'),
 ('02', 'CONSTRUCCIÓN'), ('0201', 'Pinturas'), ('020101', 'Látex'), ('020102', 'Esmaltes'), ('0202', 'Plomería'),
 ('020201', 'Caños'), ('020202', 'Griferías'),
 ('03', 'HOGAR'), ('0301', 'Electricidad'), ('030101', 'Cables'), ('030102', 'Lámparas'), ('0302', 'Limpieza'),
 ('0303', 'Bazar'), ('0304', 'Jardín');

INSERT INTO VT_PROVEEDORES (CODIGO, RAZON_SOCIAL, CUIT, LOCALIDAD, Dada_De_Baja) VALUES
 ('P001', 'DISTRIBUIDORA DEL LITORAL S.A.', '30712345671', 'Rosario', 0),
 ('P002', 'FERRETERA MAYORISTA O''HIGGINS', '30698765432', 'Buenos Aires', 0),
 ('P003', 'PINTURERÍAS DEL CENTRO S.R.L.', '30655544433', 'Córdoba', 0),
 ('P004', 'ELECTRO NORTE S.A.', '30611122233', 'Tucumán', 0),
 ('P005', 'SANITARIOS D''ANGELO HNOS.', '30677788899', 'Santa Fe', 0),
 ('P006', 'IMPORTADORA PAMPA (BAJA)', '30600011122', 'La Plata', 1);

INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, Dada_De_Baja) VALUES
 ('C001', 'CONSTRUCTORA RÍO S.A.', 'Ing. López', 0), ('C002', 'MARÍA GÓMEZ', 'María', 0),
 ('C003', 'ESTUDIO ARQUITECTURA SUR', 'Arq. Díaz', 0), ('C004', 'CLIENTE DADO DE BAJA', '', 1);

INSERT INTO V_MA_PRECIOSCAB (IdLista, nombre, TIPOLISTA, GRUPO) VALUES
 ('0001', 'LISTA GENERAL CONTADO', 'V', 'MINORISTA'), ('0002', 'LISTA CUENTA CORRIENTE', 'V', 'MINORISTA'),
 ('0003', 'LISTA MAYORISTA', 'V', 'MAYORISTA'), ('0004', 'LISTA DISTRIBUIDORES', 'V', 'MAYORISTA'),
 ('0005', 'LISTA WEB', 'V', NULL), ('0009', 'COSTOS DE REPOSICIÓN', 'C', NULL);

-- Articles: product kinds, each in several brands and presentations.
CREATE TEMP TABLE K (n INTEGER PRIMARY KEY, nombre TEXT, rubro TEXT, familia TEXT, prov TEXT, base REAL);
INSERT INTO K VALUES
 (1, 'DESTORNILLADOR PHILLIPS', '   1', '010101', 'P001', 2500), (2, 'DESTORNILLADOR PLANO', '   1', '010101', 'P001', 2300),
 (3, 'LLAVE COMBINADA', '   1', '010102', 'P002', 4100), (4, 'LLAVE FRANCESA', '   1', '010102', 'P002', 9800),
 (5, 'MARTILLO CARPINTERO', '   1', '010103', 'P002', 11200), (6, 'MAZA DE GOMA', '   1', '010103', 'P001', 6400),
 (7, 'TALADRO PERCUTOR', '   2', '010201', 'P004', 89000), (8, 'AMOLADORA ANGULAR', '   2', '010202', 'P004', 76000),
 (9, 'TORNILLO AUTOPERFORANTE', '   6', '010301', 'P001', 35), (10, 'TARUGO NYLON', '   6', '010302', 'P001', 12),
 (11, 'LÁTEX INTERIOR', '   3', '020101', 'P003', 21000), (12, 'ESMALTE SINTÉTICO', '   3', '020102', 'P003', 15500),
 (13, 'CAÑO TERMOFUSIÓN', '   5', '020201', 'P005', 5200), (14, 'CANILLA MONOCOMANDO', '   5', '020202', 'P005', 48000),
 (15, 'CABLE UNIPOLAR', '   4', '030101', 'P004', 900), (16, 'LÁMPARA LED', '  10', '030102', 'P004', 1800),
 (17, 'ESCOBILLÓN', '   8', '0302', 'P001', 3900), (18, 'BALDE PLÁSTICO', '   8', '0302', 'P001', 2700),
 (19, 'JARRA MEDIDORA', '   9', '0303', 'P002', 3100), (20, 'MANGUERA JARDÍN', '   7', '0304', 'P002', 14500);
CREATE TEMP TABLE P (n INTEGER PRIMARY KEY, texto TEXT, factor REAL);
INSERT INTO P VALUES (1, 'x 1 u.', 1), (2, 'x 6 u.', 5.6), (3, 'x 12 u.', 10.8), (4, 'caja x 100', 80), (5, 'blíster', 1.1),
 (6, '1 L', 1), (7, '4 L', 3.6), (8, '20 L', 16), (9, 'rollo 100 m', 90), (10, 'x 10 u.', 9.5);
WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i < 2999)
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRESENTACION, RUBRO, TIPO, cuentaProveedor, idFamilia,
  SUSPENDIDO, PUNTOPEDIDO, Stock, PRECIO1, PRECIO2, PRECIO3, PRECIO4, PRECIO5, PRECIO6, PRECIO7, PRECIO8)
SELECT substr('                         ' || printf('%06d', 100000 + i * 7), -25, 25),
       K.nombre || ' ' || printf('N° %d', 1 + (i / 20) % 150),
       P.texto, K.rubro, printf('%4d', 1 + (i * 7) % 15), K.prov, K.familia,
       CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END,
       (i % 5) * 10, ((i * 37) % 120) - 10,
       round(K.base * P.factor * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 1.10 * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 1.05 * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 0.85 * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 0.80 * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 0.97 * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 0.90 * (1 + (i % 13) / 100.0), 2),
       round(K.base * P.factor * 0.60 * (1 + (i % 13) / 100.0), 2)
FROM seq JOIN K ON K.n = 1 + i % 20 JOIN P ON P.n = 1 + (i / 20) % 10;
DROP TABLE K;
DROP TABLE P;

-- Every list prices most articles; the web list a smaller catalogue.
INSERT INTO MA_PRECIOS (IDLISTA, IDARTICULO, Precio1, Precio2, Precio3, Precio4, Precio5, Precio6, Precio7, Precio8)
SELECT c.IdLista, a.IDARTICULO, a.PRECIO1, a.PRECIO2, a.PRECIO3, a.PRECIO4, a.PRECIO5, a.PRECIO6, a.PRECIO7, a.PRECIO8
FROM V_MA_PRECIOSCAB c JOIN V_MA_ARTICULOS a
WHERE (c.IdLista IN ('0001', '0002', '0009'))
   OR (c.IdLista IN ('0003', '0004') AND CAST(trim(a.IDARTICULO) AS INTEGER) % 3 <> 0)
   OR (c.IdLista = '0005' AND CAST(trim(a.IDARTICULO) AS INTEGER) % 4 = 0);

-- Stored sheets: one open, one finished.
INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, GRUPO, FINALIZADO) VALUES
 (1, '2026-11-02 00:00:00', 'OPERADOR', '0001', NULL, 1),
 (2, '2026-12-01 00:00:00', 'OPERADOR', NULL, 'MAYORISTA', 0);
INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3)
SELECT 1, IDARTICULO, round(PRECIO1 * 0.98, 2), round(PRECIO1 * 1.02, 2), NULL FROM V_MA_ARTICULOS
 WHERE CAST(trim(IDARTICULO) AS INTEGER) BETWEEN 100000 AND 100300;
INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3)
SELECT 2, IDARTICULO, round(PRECIO4 * 0.97, 2), NULL, round(PRECIO4 * 1.01, 2) FROM V_MA_ARTICULOS
 WHERE CAST(trim(IDARTICULO) AS INTEGER) BETWEEN 101000 AND 101200 AND CAST(trim(IDARTICULO) AS INTEGER) % 3 <> 0;
INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, GRUPO, IDARTICULO, DESCRIPCIONARTICULO, Precio3)
SELECT '0001', 'LISTA GENERAL CONTADO', NULL, d.IDARTICULO, a.DESCRIPCION, min(d.COMPULSA1, d.COMPULSA2)
FROM MV_COMPULSA_DETALLE d JOIN V_MA_ARTICULOS a ON a.IDARTICULO = d.IDARTICULO WHERE d.IDCOMPULSA = 1;

INSERT INTO CONTROL_ACCESO (ID, USUARIO, PC, INGRESO, EGRESO) VALUES (1, 'OPERADOR', 'CAJA1', '01/12/26 08:00', '01/12/26 18:00');
INSERT INTO MA_CONTACTOS (Nombre_y_Apellido, Domicilio, Localidad, Telefono) VALUES ('Carlos Ruiz', 'Mitre 120', 'Rosario', '341-4001122');
INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('   1', 'ANA TORRES'), ('   2', 'LUIS BENÍTEZ');
INSERT INTO V_TA_TECNICOS (IDTECNICO, NOMBRE) VALUES ('   1', 'PEDRO SOSA');
INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, DESCRIPCION) VALUES ('M01', 'SERVICE TALADROS');
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1.1.01', 'CAJA'), ('1.1.02', 'BANCO NACIÓN');
INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'DEPÓSITO CENTRAL');
INSERT INTO V_TA_CAJAS (IDCAJA, DESCRIPCION) VALUES ('   1', 'CAJA PRINCIPAL');
