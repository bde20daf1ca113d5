#version 150 core
// Coverage of head, trail and glow from distances in head radii; the colour
// leaves premultiplied, right for both the alpha and the additive blend.
in vec2 local;
flat in vec4 shape;
flat in vec4 look;
flat in vec3 headTint;
flat in vec3 tailTint;
out vec4 fragColor;

void main()
{
    float stretch = shape.x, trail = shape.y;
    float head = length(vec2(local.x - clamp(local.x, -stretch, 0.0), local.y)) - 1.0;
    float s = clamp((-stretch - local.x) / max(trail, 0.001), 0.0, 1.0);
    float tail = length(vec2(local.x - clamp(local.x, -stretch - trail, -stretch), local.y)) - shape.z * (1.0 - s);
    float edge = max(shape.w, length(fwidth(local)));
    float h = 1.0 - smoothstep(-edge, edge, head);
    float t = look.x * pow(1.0 - s, 1.5) * (1.0 - smoothstep(-edge, edge, tail));
    float g = look.y * 0.45 * exp(-pow(max(min(head, tail), 0.0) / look.z, 2.0) * 2.0);
    float cover = max(h, t);
    vec3 colour = mix(mix(headTint, tailTint, s), headTint, h / max(cover, 0.001));
    // A hot core: the head shrunk to half, softened like the head.
    colour = mix(colour, vec3(1.0), 0.45 * (1.0 - smoothstep(-edge, edge, head + 0.5)) / max(cover, 0.001));
    float alpha = clamp(cover + g * (1.0 - cover), 0.0, 1.0) * look.w;
    fragColor = vec4(colour * alpha, alpha);
}
